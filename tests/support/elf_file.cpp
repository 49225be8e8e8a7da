#include "tests/support/elf_file.h"

#include <cstdint>

namespace {

constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kSectionEntrySize = 64;

void put(std::string& bytes, std::size_t at, std::uint64_t value, int size) {
  if (bytes.size() < at + size) bytes.resize(at + size, '\0');
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void sectionEntry(std::string& file, std::size_t index, std::size_t tableAt, std::uint32_t nameAt,
                  std::uint64_t offset, std::uint64_t size) {
  const std::size_t entry = tableAt + index * kSectionEntrySize;
  put(file, entry, nameAt, 4);
  put(file, entry + 0x18, offset, 8);
  put(file, entry + 0x20, size, 8);
  put(file, entry + kSectionEntrySize - 1, 0, 1);  // the entry's full length
}

}  // namespace

std::string elfFileWithSection(const std::string& sectionName, const std::string& data) {
  // Names: the empty name of the null section, the data section's, the name table's own.
  const std::string names = std::string(1, '\0') + sectionName + '\0' + ".shstrtab" + '\0';
  const std::size_t namesAt = kHeaderSize;
  const std::size_t dataAt = namesAt + names.size();
  const std::size_t tableAt = (dataAt + data.size() + 7) / 8 * 8;

  std::string file =
      "\x7f"
      "ELF";
  put(file, 4, 2, 1);  // 64-bit
  put(file, 5, 1, 1);  // little-endian
  put(file, 6, 1, 1);  // format version
  put(file, 0x28, tableAt, 8);
  put(file, 0x34, kHeaderSize, 2);
  put(file, 0x3A, kSectionEntrySize, 2);
  put(file, 0x3C, 3, 2);  // sections
  put(file, 0x3E, 2, 2);  // the name table's index
  file.resize(kHeaderSize, '\0');
  file += names;
  file += data;
  file.resize(tableAt, '\0');
  sectionEntry(file, 0, tableAt, 0, 0, 0);
  sectionEntry(file, 1, tableAt, 1, dataAt, data.size());
  sectionEntry(file, 2, tableAt, static_cast<std::uint32_t>(1 + sectionName.size() + 1), namesAt,
               names.size());
  return file;
}
