#include "platform/version_resource.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/elf_section.h"
#include "platform/pe_resources.h"

namespace {

// The section the build puts the program's version block in.
constexpr const char* kVersionSection = ".rvb_version";

std::optional<std::string> versionResourceOf(const wchar_t* fileName) {
  if (!fileName) return std::nullopt;
  const std::wstring name(fileName);
  std::optional<std::string> block;
  if (name == kOwnExecutableName) {
    block = platform::readElfSection("/proc/self/exe", kVersionSection);
  } else {
    // The project's own programs carry the block the build embeds, as the checker does; so a
    // program can read the version of the checker beside it. The ELF reader goes first: it
    // reads only the headers, where the PE reader takes in the whole file.
    const std::filesystem::path file(name);
    block = platform::readElfSection(file, kVersionSection);
    if (!block) block = platform::readPeVersionResource(file);
  }
  // A block shorter than its own length word is damaged and treated as absent.
  if (!block || block->size() < 2) return std::nullopt;
  const std::size_t declared =
      static_cast<unsigned char>((*block)[0]) | (static_cast<unsigned char>((*block)[1]) << 8);
  if (declared < 6 || declared > block->size()) return std::nullopt;
  block->resize(declared);
  return block;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(const wchar_t* fileName, DWORD* handle) {
  if (handle) *handle = 0;
  const auto block = versionResourceOf(fileName);
  return block ? static_cast<DWORD>(block->size()) : 0;
}

BOOL GetFileVersionInfoW(const wchar_t* fileName, DWORD, DWORD length, void* data) {
  const auto block = versionResourceOf(fileName);
  if (!block || !data || length < block->size()) return 0;
  std::memcpy(data, block->data(), block->size());
  return 1;
}

BOOL VerQueryValueW(const void* block, const wchar_t* subBlock, void** buffer, UINT* length) {
  if (!block || !subBlock || !buffer || !length) return 0;
  std::u16string path;
  for (const wchar_t* c = subBlock; *c; ++c) path += static_cast<char16_t>(*c);
  const auto value = platform::findVersionValue(block, path);
  if (!value) return 0;
  *buffer = const_cast<void*>(value->data);
  *length = value->length;
  return 1;
}
