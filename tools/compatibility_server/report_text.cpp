#include "tools/compatibility_server/report_text.h"

#include <cstdint>

#include <boost/algorithm/string/case_conv.hpp>

namespace {

// Windows-1252 differs from ISO-8859-1 only in 0x80-0x9F; 0 marks the five unused codes.
constexpr std::uint16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

void appendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string declaredEncoding(const std::string& document) {
  const auto declarationEnd = document.find("?>");
  if (document.compare(0, 5, "<?xml") != 0 || declarationEnd == std::string::npos) return {};
  const std::string declaration = document.substr(0, declarationEnd);
  const auto attribute = declaration.find("encoding=");
  if (attribute == std::string::npos || attribute + 10 > declaration.size()) return {};
  const char quote = declaration[attribute + 9];
  const auto valueEnd = declaration.find(quote, attribute + 10);
  if (valueEnd == std::string::npos) return {};
  return boost::algorithm::to_lower_copy(
      declaration.substr(attribute + 10, valueEnd - attribute - 10));
}

std::string fromSingleByte(const std::string& document, bool windows1252) {
  std::string out;
  out.reserve(document.size());
  for (const char byte : document) {
    const auto code = static_cast<unsigned char>(byte);
    const bool remapped = windows1252 && code >= 0x80 && code < 0xA0;
    if (remapped && kWindows1252High[code - 0x80] == 0) {
      out += '?';
    } else {
      appendUtf8(out, remapped ? kWindows1252High[code - 0x80] : code);
    }
  }
  return out;
}

// Length of the valid UTF-8 sequence that starts at `at`, or 0.
std::size_t sequenceLength(const std::string& text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  }
  // Overlong forms, surrogates and code points above U+10FFFF are not valid either.
  const auto second = static_cast<unsigned char>(text[at + 1]);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
    return 0;
  }
  return length;
}

std::string validUtf8(const std::string& document) {
  std::string out;
  out.reserve(document.size());
  for (std::size_t at = 0; at < document.size();) {
    const std::size_t length = sequenceLength(document, at);
    if (length == 0) {
      out += '?';
      ++at;
    } else {
      out.append(document, at, length);
      at += length;
    }
  }
  return out;
}

}  // namespace

std::string reportAsUtf8(const std::string& document) {
  const std::string encoding = declaredEncoding(document);
  if (encoding == "windows-1252" || encoding == "cp1252") return fromSingleByte(document, true);
  if (encoding == "iso-8859-1" || encoding == "latin1") return fromSingleByte(document, false);
  return validUtf8(document);
}
