#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef _WIN32
// The system's own fixed file information.
#include <windows.h>
#else
// The fixed file information of a version resource, as Windows lays it out (52 bytes).
struct VS_FIXEDFILEINFO {
  std::uint32_t dwSignature;
  std::uint32_t dwStrucVersion;
  std::uint32_t dwFileVersionMS;
  std::uint32_t dwFileVersionLS;
  std::uint32_t dwProductVersionMS;
  std::uint32_t dwProductVersionLS;
  std::uint32_t dwFileFlagsMask;
  std::uint32_t dwFileFlags;
  std::uint32_t dwFileOS;
  std::uint32_t dwFileType;
  std::uint32_t dwFileSubtype;
  std::uint32_t dwFileDateMS;
  std::uint32_t dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

inline constexpr std::uint32_t VS_FFI_SIGNATURE = 0xFEEF04BD;
inline constexpr std::uint32_t VS_FFI_STRUCVERSION = 0x00010000;
#endif

namespace platform {

// What goes into a version block (VS_VERSIONINFO): the fixed information, one string table,
// and the translation table (language in the low, code page in the high half of each entry).
struct VersionBlockContents {
  std::optional<VS_FIXEDFILEINFO> fixedInfo;
  std::string stringTableKey = "040904b0";
  std::vector<std::pair<std::string, std::string>> strings;  // ASCII keys and values
  std::optional<std::vector<std::uint32_t>> translations;    // nullopt: no VarFileInfo
};

// The fixed information of a version a.b.c.d for file and product alike.
VS_FIXEDFILEINFO fixedFileInfo(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d);

// The block in the binary layout of a version resource (UTF-16 keys, 32-bit alignment).
std::string buildVersionBlock(const VersionBlockContents& contents);

// A value found in a block: binary (length in bytes) or text (UTF-16, length in characters
// including the terminator).
struct VersionBlockValue {
  const void* data = nullptr;
  std::uint32_t length = 0;
};

// The value at `path` ("\", "\VarFileInfo\Translation", "\StringFileInfo\040904b0\FileVersion",
// keys compared without regard to case) of the block that starts at `block` and whose first
// word gives its length; nullopt when there is none or the block is malformed.
std::optional<VersionBlockValue> findVersionValue(const void* block, std::u16string_view path);

}  // namespace platform
