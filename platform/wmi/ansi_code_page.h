#pragma once

#include <string>
#include <string_view>

// The checker's narrow text is in the ANSI code page of a Western Windows system, Windows-1252,
// which the report declares; these are the runtime's conversions to and from it.

// The code page's number, as the operating system reports it in CodeSet.
inline constexpr const char* kAnsiCodePage = "1252";

// The wide form of `narrow`; a byte the code page leaves undefined keeps its own value, as
// Windows' conversion does.
std::wstring wideFromAnsiCodePage(std::string_view narrow);

// What becomes of the five bytes the code page leaves undefined.
enum class UndefinedByte {
  kept,      // its own value, as wideFromAnsiCodePage gives it
  replaced,  // U+FFFD, as the systems' decoders of "Windows-1252" give it
};

// The UTF-8 form of `narrow`, in one pass.
std::string utf8FromAnsiCodePage(std::string_view narrow, UndefinedByte undefined);

// The code-page form of `wide`: one byte per character, "?" for a character the code page
// cannot hold (the five undefined bytes are never written).
std::string narrowToAnsiCodePage(std::wstring_view wide);
