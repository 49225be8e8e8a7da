#include "platform/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

std::optional<ReadOnlyFile> ReadOnlyFile::open(const std::filesystem::path& path) {
  // Checked before opening, since opening a pipe waits for a writer; checked again on what was
  // opened, which could have been swapped in between.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  ReadOnlyFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.descriptor_ < 0) return std::nullopt;
  if (::fstat(file.descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  file.sizeWhenOpened_ = static_cast<std::uint64_t>(status.st_size);
  return file;
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), sizeWhenOpened_(other.sizeWhenOpened_) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  std::swap(descriptor_, other.descriptor_);
  std::swap(sizeWhenOpened_, other.sizeWhenOpened_);
  return *this;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::optional<std::uint64_t> ReadOnlyFile::size() const {
  struct stat status {};
  if (::fstat(descriptor_, &status) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

std::optional<std::size_t> ReadOnlyFile::readInto(std::uint64_t offset, char* into,
                                                  std::size_t room) const {
  while (true) {
    const ssize_t got = ::pread(descriptor_, into, room, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return std::nullopt;
  }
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
