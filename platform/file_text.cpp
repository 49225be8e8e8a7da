/*
 * Chooses between mapping a file and reading it, and hides the choice behind one view; a failed
 * mapping falls back to reading.
 */
#include "platform/file_text.h"

#include <type_traits>

#include "platform/read_only_file.h"

namespace platform {

std::optional<FileText> FileText::open(const std::filesystem::path& path) {
  const std::optional<ReadOnlyFile> file = ReadOnlyFile::open(path);
  if (!file) return std::nullopt;
  return of(*file);
}

std::optional<FileText> FileText::of(const ReadOnlyFile& file) {
  // A file of a pseudo file system may say it is empty and still hold text.
  if (file.size().value_or(0) > 0) {
    if (std::optional<MappedFile> mapped = MappedFile::map(file)) {
      return FileText(std::move(*mapped));
    }
  }
  if (std::optional<std::string> read = file.readAll()) return FileText(std::move(*read));
  return std::nullopt;
}

std::string_view FileText::view() const {
  // The content is taken by reference because the view points into it: a copy would be gone on
  // return. For the same reason the view must not outlive this object.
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
