#include "platform/utf32_text.h"

#include <cstddef>
#include <cstdint>

#include "platform/wmi/utf8_text.h"

namespace {

constexpr std::size_t kUnitSize = 4;
constexpr std::uint32_t kReplacement = 0xFFFD;

bool isCharacter(std::uint32_t code) {
  return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

}  // namespace

std::string utf8FromUtf32(std::string_view bytes, bool bigEndian) {
  std::string utf8;
  utf8.reserve(bytes.size() / kUnitSize);
  std::size_t at = 0;
  for (; at + kUnitSize <= bytes.size(); at += kUnitSize) {
    std::uint32_t code = 0;
    for (std::size_t index = 0; index < kUnitSize; ++index) {
      const auto next = static_cast<unsigned char>(bytes[at + (bigEndian ? index : 3 - index)]);
      code = code << 8 | next;
    }
    appendUtf8(utf8, isCharacter(code) ? code : kReplacement);
  }
  if (at < bytes.size()) appendUtf8(utf8, kReplacement);
  return utf8;
}
