#include "platform/wmi/ansi_code_page.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/wmi/utf8_text.h"

namespace {

constexpr char kReplacement = '?';
constexpr std::uint32_t kReplacementCharacter = 0xFFFD;
constexpr unsigned char kFirstSpecial = 0x80;
constexpr unsigned char kLastSpecial = 0x9F;

// Bytes 0x80 to 0x9F, where Windows-1252 departs from Latin-1; zero marks an undefined byte.
constexpr std::array<wchar_t, 32> kSpecials = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

char narrowed(wchar_t c) {
  // As an unsigned number, so that a negative wide character (where wchar_t is signed) is none of
  // the page's.
  const auto code = static_cast<std::uint32_t>(c);
  if (code < kFirstSpecial) return static_cast<char>(code);
  if (code > kLastSpecial && code <= 0xFF) return static_cast<char>(code);
  const auto special = std::find(kSpecials.begin(), kSpecials.end(), c);
  if (special == kSpecials.end()) return kReplacement;
  return static_cast<char>(kFirstSpecial + (special - kSpecials.begin()));
}

}  // namespace

std::wstring wideFromAnsiCodePage(std::string_view narrow) {
  std::wstring wide;
  wide.reserve(narrow.size());
  for (const char c : narrow) {
    const auto byte = static_cast<unsigned char>(c);
    const bool special = byte >= kFirstSpecial && byte <= kLastSpecial;
    wide.push_back(special && kSpecials[byte - kFirstSpecial] ? kSpecials[byte - kFirstSpecial]
                                                              : static_cast<wchar_t>(byte));
  }
  return wide;
}

std::string utf8FromAnsiCodePage(std::string_view narrow, UndefinedByte undefined) {
  std::string utf8;
  utf8.reserve(narrow.size() + narrow.size() / 8);
  for (const char c : narrow) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < kFirstSpecial) {
      utf8 += c;
      continue;
    }
    std::uint32_t code = byte;
    if (byte <= kLastSpecial) {
      code = kSpecials[byte - kFirstSpecial];
      if (code == 0) code = undefined == UndefinedByte::kept ? byte : kReplacementCharacter;
    }
    appendUtf8(utf8, code);
  }
  return utf8;
}

std::string narrowToAnsiCodePage(std::wstring_view wide) {
  std::string narrow;
  narrow.reserve(wide.size());
  for (const wchar_t c : wide) narrow.push_back(narrowed(c));
  return narrow;
}
