#include "service/log_text.h"

#include "platform/wmi/utf8_text.h"

std::string printableInLog(std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  std::size_t position = 0;
  while (position < text.size()) {
    const auto byte = static_cast<unsigned char>(text[position]);
    const auto character = utf8CharacterAt(text, position);
    if (byte == '\\') {
      out += "\\\\";
      ++position;
    } else if (character && character->first >= 0x20 && character->first != 0x7F &&
               (character->first < 0x80 || character->first >= 0xA0)) {
      // C1 controls (U+0080 to U+009F) are escapes to some terminals too.
      out += text.substr(position, character->second);
      position += character->second;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
      ++position;
    }
  }
  return out;
}
