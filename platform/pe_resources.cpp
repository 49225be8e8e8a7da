#include "platform/pe_resources.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace platform {

namespace {

constexpr std::uint32_t kVersionResourceType = 16;  // RT_VERSION
constexpr std::uint32_t kSubdirectory = 0x80000000;
constexpr std::size_t kResourceDirectoryIndex = 2;

class Bytes {
 public:
  explicit Bytes(std::string data) : data_(std::move(data)) {}
  bool has(std::size_t at, std::size_t size) const {
    return at <= data_.size() && size <= data_.size() - at;
  }
  std::uint32_t word(std::size_t at) const { return read(at, 2); }
  std::uint32_t dword(std::size_t at) const { return read(at, 4); }
  std::string slice(std::size_t at, std::size_t size) const { return data_.substr(at, size); }

 private:
  std::uint32_t read(std::size_t at, int size) const {
    std::uint32_t value = 0;
    for (int i = size; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(data_[at + i]);
    return value;
  }
  std::string data_;
};

struct Section {
  std::uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

}  // namespace

std::optional<std::string> readPeVersionResource(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const Bytes pe(std::string(std::istreambuf_iterator<char>(in), {}));
  if (!pe.has(0, 64) || pe.word(0) != 0x5A4D) return std::nullopt;  // "MZ"
  const std::size_t header = pe.dword(0x3C);
  if (!pe.has(header, 24) || pe.dword(header) != 0x00004550) return std::nullopt;  // "PE\0\0"
  const std::size_t sectionCount = pe.word(header + 6);
  const std::size_t optionalSize = pe.word(header + 20);
  const std::size_t optional = header + 24;
  if (!pe.has(optional, optionalSize) || optionalSize < 2) return std::nullopt;
  const std::uint32_t magic = pe.word(optional);
  const std::size_t directories = magic == 0x20B ? optional + 112 : optional + 96;
  const std::size_t directoryCountAt = magic == 0x20B ? optional + 108 : optional + 92;
  if ((magic != 0x10B && magic != 0x20B) || !pe.has(directoryCountAt, 4) ||
      pe.dword(directoryCountAt) <= kResourceDirectoryIndex ||
      directories + 8 * (kResourceDirectoryIndex + 1) > optional + optionalSize) {
    return std::nullopt;
  }
  const std::uint32_t resourceRva = pe.dword(directories + 8 * kResourceDirectoryIndex);
  if (resourceRva == 0) return std::nullopt;

  std::vector<Section> sections;
  const std::size_t table = optional + optionalSize;
  for (std::size_t i = 0; i < sectionCount; ++i) {
    const std::size_t at = table + 40 * i;
    if (!pe.has(at, 40)) return std::nullopt;
    sections.push_back({pe.dword(at + 12), pe.dword(at + 8), pe.dword(at + 16), pe.dword(at + 20)});
  }
  const auto fileOffset = [&](std::uint32_t rva) -> std::optional<std::size_t> {
    for (const Section& section : sections) {
      const std::uint32_t size = std::max(section.virtualSize, section.rawSize);
      if (rva >= section.virtualAddress && rva - section.virtualAddress < size) {
        return std::size_t{section.rawOffset} + (rva - section.virtualAddress);
      }
    }
    return std::nullopt;
  };
  const auto root = fileOffset(resourceRva);
  if (!root) return std::nullopt;

  // Type, then name, then language: the first entry of the version type at each level below.
  const auto entryOf = [&](std::size_t directory,
                           std::optional<std::uint32_t> id) -> std::optional<std::uint32_t> {
    if (!pe.has(directory, 16)) return std::nullopt;
    const std::size_t named = pe.word(directory + 12);
    const std::size_t ids = pe.word(directory + 14);
    for (std::size_t i = 0; i < named + ids; ++i) {
      const std::size_t entry = directory + 16 + 8 * i;
      if (!pe.has(entry, 8)) return std::nullopt;
      if (!id || (i >= named && pe.dword(entry) == *id)) return pe.dword(entry + 4);
    }
    return std::nullopt;
  };
  std::optional<std::uint32_t> next = entryOf(*root, kVersionResourceType);
  for (int level = 0; level < 2 && next; ++level) {
    if (!(*next & kSubdirectory)) return std::nullopt;
    next = entryOf(*root + (*next & ~kSubdirectory), std::nullopt);
  }
  if (!next || (*next & kSubdirectory)) return std::nullopt;
  const std::size_t dataEntry = *root + *next;
  if (!pe.has(dataEntry, 16)) return std::nullopt;
  const auto data = fileOffset(pe.dword(dataEntry));
  const std::uint32_t size = pe.dword(dataEntry + 4);
  if (!data || !pe.has(*data, size)) return std::nullopt;
  return pe.slice(*data, size);
}

}  // namespace platform
