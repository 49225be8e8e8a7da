#include "assessment/xml_name.h"

#include <cstdint>

#include "platform/wmi/ansi_code_page.h"

namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr std::uint32_t kLargestShortEscape = 0xFFFF;

bool isAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// The letters of Windows-1252 beyond ASCII: Latin-1's without the multiplication and division
// signs, and Š š Œ œ Ž ž Ÿ ƒ; both the older and the newer XML rules let a name start with them.
bool isCodePageLetter(wchar_t c) {
  if (c >= 0xC0 && c <= 0xFF) return c != 0xD7 && c != 0xF7;
  return c == 0x152 || c == 0x153 || c == 0x160 || c == 0x161 || c == 0x178 || c == 0x17D ||
         c == 0x17E || c == 0x192;
}

// Colons are left to xmlNameInCodePage, which knows whether the name has a prefix.
bool startsName(wchar_t c) { return isAsciiLetter(c) || c == L'_' || isCodePageLetter(c); }

bool continuesName(wchar_t c) {
  return startsName(c) || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.' || c == 0xB7;
}

std::string escaped(wchar_t c) {
  const auto code = static_cast<std::uint32_t>(c);
  std::string escape = "_x";
  for (int shift = code > kLargestShortEscape ? 28 : 12; shift >= 0; shift -= 4) {
    escape += kHexDigits[(code >> shift) & 0xF];
  }
  return escape + "_";
}

}  // namespace

std::string xmlNameInCodePage(std::wstring_view name, bool prefixBound) {
  // A reader that knows namespaces takes one colon, between a bound prefix and a local name;
  // every other colon, and that one when the prefix is bound nowhere, is written out instead.
  const std::size_t firstColon = name.find(L':');
  const bool keepsColon = prefixBound && firstColon != 0 && firstColon != std::wstring_view::npos &&
                          firstColon + 1 < name.size();
  std::string written;
  for (std::size_t at = 0; at < name.size(); ++at) {
    const wchar_t c = name[at];
    if (c == L':') {
      written += keepsColon && at == firstColon ? ":" : escaped(c);
      continue;
    }
    const bool starts = at == 0 || (keepsColon && at == firstColon + 1);
    const bool fits = starts ? startsName(c) : continuesName(c);
    written += fits ? narrowToAnsiCodePage({&c, 1}) : escaped(c);
  }
  return written;
}

std::string asciiXmlName(std::string_view nameInCodePage) {
  std::string written;
  for (const wchar_t c : wideFromAnsiCodePage(nameInCodePage)) {
    written += c < 0x80 ? std::string(1, static_cast<char>(c)) : escaped(c);
  }
  return written;
}
