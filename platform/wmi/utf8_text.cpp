#include "platform/wmi/utf8_text.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace {

constexpr wchar_t kReplacement = 0xFFFD;
constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";

// Length of the sequence a lead byte opens, or 0 for a byte that cannot open one.
int sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

// `position` must lie inside the text, because the lead byte is read before any length check.
std::optional<std::pair<wchar_t, int>> utf8CharacterAt(std::string_view utf8,
                                                       std::size_t position) {
  const auto lead = static_cast<unsigned char>(utf8[position]);
  const int length = sequenceLength(lead);
  if (length == 0 || position + length > utf8.size()) return std::nullopt;
  // The shift leaves the payload bits of the lead byte: for C3 A9 the mask is 0x1F, giving 3, and
  // the next byte makes it (3 << 6) | 0x29 = 0xE9.
  std::uint32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
  for (int index = 1; index < length; ++index) {
    const auto next = static_cast<unsigned char>(utf8[position + index]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < kSmallest[length] || (codePoint >= 0xD800 && codePoint <= 0xDFFF) ||
      codePoint > 0x10FFFF) {
    return std::nullopt;
  }
  return std::pair(static_cast<wchar_t>(codePoint), length);
}

std::wstring wideFromUtf8(std::string_view utf8) {
  std::wstring wide;
  wide.reserve(utf8.size());
  std::size_t position = 0;
  while (position < utf8.size()) {
    const auto character = utf8CharacterAt(utf8, position);
    wide.push_back(character ? character->first : kReplacement);
    // A malformed sequence advances by one byte only, so the cut sequence E2 82 yields two
    // replacement characters.
    position += character ? character->second : 1;
  }
  return wide;
}

namespace {

// Where the first byte from `position` on that starts no character is, or the end.
std::size_t firstNonUtf8(std::string_view text, std::size_t position = 0) {
  while (position < text.size()) {
    if (static_cast<unsigned char>(text[position]) < 0x80) {
      ++position;
      continue;
    }
    const auto character = utf8CharacterAt(text, position);
    if (!character) return position;
    position += character->second;
  }
  return position;
}

}  // namespace

bool isUtf8(std::string_view text) { return firstNonUtf8(text) == text.size(); }

std::string repairedUtf8(std::string text) {
  std::size_t bad = firstNonUtf8(text);
  if (bad == text.size()) return text;
  std::string repaired(text, 0, bad);
  while (bad < text.size()) {
    repaired += kUtf8Replacement;
    const std::size_t good = bad + 1;
    bad = firstNonUtf8(text, good);
    repaired.append(text, good, bad - good);
  }
  return repaired;
}

void appendUtf8(std::string& utf8, std::uint32_t code) {
  const auto byte = [](std::uint32_t value) { return static_cast<char>(value); };
  if (code < 0x80) {
    utf8 += byte(code);
  } else if (code < 0x800) {
    utf8 += byte(0xC0 | code >> 6);
    utf8 += byte(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    utf8 += byte(0xE0 | code >> 12);
    utf8 += byte(0x80 | (code >> 6 & 0x3F));
    utf8 += byte(0x80 | (code & 0x3F));
  } else {
    utf8 += byte(0xF0 | code >> 18);
    utf8 += byte(0x80 | (code >> 12 & 0x3F));
    utf8 += byte(0x80 | (code >> 6 & 0x3F));
    utf8 += byte(0x80 | (code & 0x3F));
  }
}
