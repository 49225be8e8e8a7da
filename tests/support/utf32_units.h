#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The characters as UTF-32 code units in the given byte order, as a file would hold them.
inline std::string utf32Units(std::u32string_view characters, bool bigEndian) {
  std::string bytes;
  for (const char32_t c : characters) {
    for (int index = 0; index < 4; ++index) {
      const int shift = 8 * (bigEndian ? 3 - index : index);
      bytes += static_cast<char>(static_cast<std::uint32_t>(c) >> shift & 0xFF);
    }
  }
  return bytes;
}
