#include "platform/file_text.h"

#include <type_traits>

#include "platform/regular_file.h"

namespace platform {

std::optional<FileText> FileText::open(const std::filesystem::path& path) {
  if (std::optional<MappedFile> mapped = MappedFile::open(path))
    return FileText(std::move(*mapped));
  if (std::optional<std::string> read = readRegularFile(path.string())) {
    return FileText(std::move(*read));
  }
  return std::nullopt;
}

std::string_view FileText::view() const {
  return std::visit(
      [](const auto& content) -> std::string_view {
        if constexpr (std::is_same_v<std::decay_t<decltype(content)>, MappedFile>) {
          return content.text();
        } else {
          return content;
        }
      },
      content_);
}

}  // namespace platform
