#include "tools/id_converter/latin1_text.h"

#include <cstdint>
#include <optional>

namespace {

constexpr char kReplacement = '?';

struct DecodedCharacter {
  std::uint32_t codePoint;
  std::size_t length;
};

// The UTF-8 sequence at the front of `text`, or nullopt when it is not a valid one.
std::optional<DecodedCharacter> decodeUtf8(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  std::uint32_t codePoint = 0;
  if (lead < 0x80) return DecodedCharacter{lead, 1};
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (text.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not valid UTF-8.
  static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < kSmallest[length] || (codePoint >= 0xD800 && codePoint <= 0xDFFF) ||
      codePoint > 0x10FFFF) {
    return std::nullopt;
  }
  return DecodedCharacter{codePoint, length};
}

bool isControl(std::uint32_t codePoint) { return codePoint < 0x20 && codePoint != '\t'; }

}  // namespace

std::string toLatin1(std::string_view utf8) {
  std::string latin1;
  latin1.reserve(utf8.size());
  while (!utf8.empty()) {
    const std::optional<DecodedCharacter> decoded = decodeUtf8(utf8);
    const std::uint32_t codePoint =
        decoded ? decoded->codePoint : static_cast<unsigned char>(utf8[0]);
    utf8.remove_prefix(decoded ? decoded->length : 1);
    latin1 +=
        (codePoint > 0xFF || isControl(codePoint)) ? kReplacement : static_cast<char>(codePoint);
  }
  return latin1;
}
