#include "tools/id_converter/latin1_text.h"

#include <cstdint>

#include "platform/wmi/utf8_text.h"

namespace {

constexpr char kReplacement = '?';

bool isControl(std::uint32_t codePoint) { return codePoint < 0x20 && codePoint != '\t'; }

}  // namespace

std::string toLatin1(std::string_view utf8) {
  std::string latin1;
  latin1.reserve(utf8.size());
  while (!utf8.empty()) {
    // A byte that starts no UTF-8 character stands for itself, as in Latin-1.
    const auto decoded = utf8CharacterAt(utf8, 0);
    const std::uint32_t codePoint =
        decoded ? static_cast<std::uint32_t>(decoded->first) : static_cast<unsigned char>(utf8[0]);
    utf8.remove_prefix(decoded ? decoded->second : 1);
    latin1 +=
        (codePoint > 0xFF || isControl(codePoint)) ? kReplacement : static_cast<char>(codePoint);
  }
  return latin1;
}
