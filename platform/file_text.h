#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/mapped_file.h"

namespace platform {

class ReadOnlyFile;

// The whole content of a file, mapped where the system can map it and read into memory where
// it cannot (a file of a pseudo file system, say), or text already in memory.
class FileText {
 public:
  // Nullopt when `path` is no regular file (links followed) or cannot be read; a pipe or a
  // device is never opened.
  static std::optional<FileText> open(const std::filesystem::path& path);
  // Nullopt when the file cannot be read.
  static std::optional<FileText> of(const ReadOnlyFile& file);

  explicit FileText(std::string text) : content_(std::move(text)) {}
  explicit FileText(MappedFile file) : content_(std::move(file)) {}

  std::string_view view() const;

 private:
  std::variant<MappedFile, std::string> content_;
};

}  // namespace platform
