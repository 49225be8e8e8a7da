#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

class ReadOnlyFile;

// The content of a regular file mapped read-only into memory, so that a large file is read
// once, straight from the page cache, without copying it. Unmapped when the object goes.
class MappedFile {
 public:
  // Nullopt when the file's system cannot map it.
  static std::optional<MappedFile> map(const ReadOnlyFile& file);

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
