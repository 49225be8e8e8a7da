#include "platform/mapped_file.h"

#include <sys/mman.h>

#include <utility>

#include "platform/read_only_file.h"

namespace platform {

std::optional<MappedFile> MappedFile::map(const ReadOnlyFile& file) {
  const std::optional<std::uint64_t> size = file.size();
  if (!size) return std::nullopt;
  if (*size == 0) return MappedFile(nullptr, 0);
  // Pages come in as they are first read, many at each fault; populating the whole mapping
  // up front measured slower.
  void* address = ::mmap(nullptr, *size, PROT_READ, MAP_PRIVATE, file.descriptor(), 0);
  if (address == MAP_FAILED) return std::nullopt;
  return MappedFile(address, *size);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : address_(std::exchange(other.address_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  std::swap(address_, other.address_);
  std::swap(size_, other.size_);
  return *this;
}

MappedFile::~MappedFile() {
  if (address_ != nullptr) ::munmap(address_, size_);
}

}  // namespace platform
