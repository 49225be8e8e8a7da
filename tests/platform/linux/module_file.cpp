#include "tests/platform/linux/module_file.h"

#include <cstdint>

namespace {

void put(std::string& bytes, std::size_t offset, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string moduleFileWithModinfo(const std::string& modinfo) {
  const std::string names = std::string("\0.modinfo\0.shstrtab\0", 20);
  const std::size_t modinfoAt = 64;
  const std::size_t namesAt = modinfoAt + modinfo.size();
  const std::size_t sectionsAt = namesAt + names.size();
  std::string bytes(sectionsAt + 3 * 64, '\0');
  bytes.replace(0, 4,
                "\x7f"
                "ELF");
  bytes[4] = 2;  // 64-bit
  bytes[5] = 1;  // little endian
  bytes[6] = 1;
  put(bytes, 0x28, sectionsAt, 8);
  put(bytes, 0x3A, 64, 2);
  put(bytes, 0x3C, 3, 2);
  put(bytes, 0x3E, 2, 2);
  bytes.replace(modinfoAt, modinfo.size(), modinfo);
  bytes.replace(namesAt, names.size(), names);
  const auto section = [&](int index, std::uint32_t name, std::size_t offset, std::size_t size) {
    const std::size_t at = sectionsAt + 64 * index;
    put(bytes, at, name, 4);
    put(bytes, at + 4, 1, 4);
    put(bytes, at + 0x18, offset, 8);
    put(bytes, at + 0x20, size, 8);
  };
  section(1, 1, modinfoAt, modinfo.size());
  section(2, 10, namesAt, names.size());
  return bytes;
}
