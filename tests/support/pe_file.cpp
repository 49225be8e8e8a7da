#include "tests/support/pe_file.h"

namespace {

constexpr std::uint32_t kSectionRva = 0x1000;
constexpr std::size_t kSectionOffset = 0x200;
constexpr std::uint32_t kSubdirectory = 0x80000000;

void put(std::string& bytes, std::size_t at, std::uint64_t value, int size) {
  if (bytes.size() < at + size) bytes.resize(at + size, '\0');
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// One directory with one id entry.
void directory(std::string& section, std::size_t at, std::uint32_t id, std::uint32_t target) {
  put(section, at + 14, 1, 2);
  put(section, at + 16, id, 4);
  put(section, at + 20, target, 4);
}

}  // namespace

std::string peFileWithResource(const std::string& data, bool pe32Plus, std::uint32_t resourceType) {
  std::string section;
  directory(section, 0x00, resourceType, kSubdirectory | 0x18);
  directory(section, 0x18, 1, kSubdirectory | 0x30);
  directory(section, 0x30, 0x409, 0x48);
  put(section, 0x48, kSectionRva + 0x58, 4);
  put(section, 0x4C, data.size(), 4);
  section.resize(0x58, '\0');
  section += data;
  section.resize((section.size() + 0x1FF) & ~std::size_t{0x1FF}, '\0');

  const std::size_t optionalSize = pe32Plus ? 240 : 224;
  std::string image;
  put(image, 0, 0x5A4D, 2);
  put(image, 0x3C, 0x40, 4);
  put(image, 0x40, 0x00004550, 4);
  put(image, 0x44, pe32Plus ? 0x8664 : 0x14C, 2);
  put(image, 0x46, 1, 2);
  put(image, 0x54, optionalSize, 2);
  const std::size_t optional = 0x58;
  put(image, optional, pe32Plus ? 0x20B : 0x10B, 2);
  const std::size_t directories = optional + (pe32Plus ? 112 : 96);
  put(image, optional + (pe32Plus ? 108 : 92), 16, 4);
  put(image, directories + 16, kSectionRva, 4);
  put(image, directories + 20, section.size(), 4);
  const std::size_t header = optional + optionalSize;
  image.resize(header + 40, '\0');
  image.replace(header, 5, ".rsrc");
  put(image, header + 8, section.size(), 4);
  put(image, header + 12, kSectionRva, 4);
  put(image, header + 16, section.size(), 4);
  put(image, header + 20, kSectionOffset, 4);
  image.resize(kSectionOffset, '\0');
  return image + section;
}
