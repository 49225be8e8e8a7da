#pragma once

#include <string>
#include <string_view>

// Decodes UTF-8 text from the system into wide text; a malformed sequence becomes U+FFFD.
std::wstring wideFromUtf8(std::string_view utf8);

// True when every byte of `text` belongs to a UTF-8 character: no overlong form, surrogate,
// value past U+10FFFF or cut sequence.
bool isUtf8(std::string_view text);
