#pragma once

#include <string>
#include <string_view>

// UTF-32 code units in the given byte order as UTF-8. A unit that is no character (a surrogate,
// a value past U+10FFFF) and a last unit cut short become U+FFFD. The system's own decoders do
// not know the encoding everywhere, so every build reads it here.
std::string utf8FromUtf32(std::string_view bytes, bool bigEndian);
