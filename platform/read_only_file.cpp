#include "platform/read_only_file.h"

#include <utility>

namespace platform {

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), sizeWhenOpened_(other.sizeWhenOpened_) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  std::swap(descriptor_, other.descriptor_);
  std::swap(sizeWhenOpened_, other.sizeWhenOpened_);
  return *this;
}

std::optional<std::string> ReadOnlyFile::readAll() const {
  // Read straight into a string of the size the file said it had when opened, then on in blocks
  // until the end, in case it holds more now.
  std::string content(sizeWhenOpened_, '\0');
  std::size_t done = 0;
  char block[16 * 1024];
  while (true) {
    const bool intoContent = done < content.size();
    char* const into = intoContent ? content.data() + done : block;
    const std::size_t room = intoContent ? content.size() - done : sizeof block;
    const std::optional<std::size_t> got = readInto(done, into, room);
    if (!got) return std::nullopt;
    if (*got == 0) break;
    if (!intoContent) content.append(block, *got);
    done += *got;
  }
  content.resize(done);
  return content;
}

}  // namespace platform
