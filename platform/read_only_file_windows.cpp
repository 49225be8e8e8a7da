#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>

#include "platform/read_only_file.h"

namespace platform {

std::optional<ReadOnlyFile> ReadOnlyFile::open(const std::filesystem::path& path) {
  // Checked before opening, since opening a named pipe waits for its server; checked again on
  // what was opened, which could have been swapped in between.
  struct _stat64 status {};
  if (_wstat64(path.c_str(), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
    return std::nullopt;
  }
  // Shared for deleting too, so that another file can take the name while this one is open, as
  // on other systems.
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  ReadOnlyFile file(_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY));
  if (file.descriptor_ < 0) {
    CloseHandle(handle);
    return std::nullopt;
  }
  if (_fstat64(file.descriptor_, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
    return std::nullopt;
  }
  file.sizeWhenOpened_ = static_cast<std::uint64_t>(status.st_size);
  return file;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (descriptor_ >= 0) _close(descriptor_);
}

std::optional<std::uint64_t> ReadOnlyFile::size() const {
  struct _stat64 status {};
  if (_fstat64(descriptor_, &status) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

std::optional<std::size_t> ReadOnlyFile::readInto(std::uint64_t offset, char* into,
                                                  std::size_t room) const {
  // A read at its own offset, which leaves the descriptor's position alone as pread does.
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor_));
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(room, 1u << 30));
  DWORD got = 0;
  if (ReadFile(handle, into, wanted, &got, &at)) return got;
  if (GetLastError() == ERROR_HANDLE_EOF) return 0;
  return std::nullopt;
}

}  // namespace platform
