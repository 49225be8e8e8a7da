#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// A regular file opened for reading, kept open so that parts of it can be read again later from
// the same file, whatever the path names by then. Closed when the object goes.
class ReadOnlyFile {
 public:
  // Nullopt when `path` is no regular file (links followed) or cannot be opened; a pipe or a
  // device is never opened, since opening one can wait for a writer for ever.
  static std::optional<ReadOnlyFile> open(const std::filesystem::path& path);

  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  // The size the file has now; nullopt when it cannot be told.
  std::optional<std::uint64_t> size() const;

  // At most `room` bytes from `offset` into `into`: how many, 0 at the end; nullopt when the
  // file cannot be read.
  std::optional<std::size_t> readInto(std::uint64_t offset, char* into, std::size_t room) const;

  // Everything from the start to the end, however the file reports its size (a file of a
  // pseudo file system says 0 and still holds text).
  std::optional<std::string> readAll() const;

  int descriptor() const { return descriptor_; }

 private:
  explicit ReadOnlyFile(int descriptor) : descriptor_(descriptor) {}

  int descriptor_ = -1;
  std::uint64_t sizeWhenOpened_ = 0;
};

}  // namespace platform
