/*
 * Finds a section by going from the file header to the section table, from there to the table of
 * section names, and then through the sections in order until a name matches. Only these pieces
 * and the wanted section are read, not the whole file.
 */
#include "platform/elf_section.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <tuple>

namespace platform {

namespace {

// Starts at the highest byte and shifts down, so the bytes 34 12 give 0x1234 on a host of either
// byte order. The caller makes sure that sizeof(T) bytes exist at `offset`.
template <typename T>
T littleEndian(const std::string& bytes, std::size_t offset) {
  T value = 0;
  for (std::size_t i = sizeof(T); i-- > 0;) {
    value = static_cast<T>((value << 8) | static_cast<unsigned char>(bytes[offset + i]));
  }
  return value;
}

std::string readAt(std::ifstream& in, std::uint64_t offset, std::uint64_t size) {
  std::string bytes(size, '\0');
  // A failed read leaves flags set that would make the seek fail too.
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  if (!in) return {};
  return bytes;
}

}  // namespace

std::optional<std::string> readElfSection(const std::filesystem::path& file,
                                          const std::string& sectionName) {
  // A pipe would wait for a writer for ever, a device might never end.
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  const std::string header = readAt(in, 0, 64);
  // A file that did not open also ends here, with an empty header. The magic is in two literals
  // because "\x7fE" would be read as one longer hex escape.
  if (header.size() < 64 ||
      header.compare(0, 4,
                     "\x7f"
                     "ELF") != 0 ||
      header[4] != 2 || header[5] != 1) {
    return std::nullopt;
  }
  const auto sectionsAt = littleEndian<std::uint64_t>(header, 0x28);
  const auto entrySize = littleEndian<std::uint16_t>(header, 0x3A);
  const auto count = littleEndian<std::uint16_t>(header, 0x3C);
  const auto namesIndex = littleEndian<std::uint16_t>(header, 0x3E);
  // Entries of at least 64 bytes keep the reads in `section` inside the table; the index check
  // also rejects a count of zero.
  if (entrySize < 64 || namesIndex >= count) return std::nullopt;
  const std::string sections = readAt(in, sectionsAt, std::uint64_t{entrySize} * count);
  if (sections.empty()) return std::nullopt;
  const auto section = [&](std::size_t i) {
    const std::size_t base = i * entrySize;
    return std::make_tuple(littleEndian<std::uint32_t>(sections, base),
                           littleEndian<std::uint64_t>(sections, base + 0x18),
                           littleEndian<std::uint64_t>(sections, base + 0x20));
  };
  const auto [unusedName, namesAt, namesSize] = section(namesIndex);
  const std::string names = readAt(in, namesAt, namesSize);
  for (std::size_t i = 0; i < count && !names.empty(); ++i) {
    const auto [nameAt, offset, size] = section(i);
    // The string's own terminator stops the comparison if the last name lacks one.
    if (nameAt >= names.size() || std::strcmp(names.c_str() + nameAt, sectionName.c_str()) != 0) {
      continue;
    }
    std::string bytes = readAt(in, offset, size);
    // Tells a failed read, which comes back empty, from a section that really has size zero.
    if (bytes.size() != size) return std::nullopt;
    return bytes;
  }
  return std::nullopt;
}

}  // namespace platform
