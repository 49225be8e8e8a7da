#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// The content of a regular file mapped read-only into memory, so that a large file is read
// once, straight from the page cache, without copying it. Unmapped when the object goes.
class MappedFile {
 public:
  // Nullopt when `path` is no regular file (links followed) or cannot be opened or mapped;
  // a pipe or a device is never opened.
  static std::optional<MappedFile> open(const std::filesystem::path& path);

  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  std::string_view text() const { return {static_cast<const char*>(address_), size_}; }

 private:
  MappedFile(void* address, std::size_t size) : address_(address), size_(size) {}

  void* address_ = nullptr;  // null for an empty file, which has nothing to map
  std::size_t size_ = 0;
};

}  // namespace platform
