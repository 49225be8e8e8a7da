#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Decodes UTF-8 text from the system into wide text; a malformed sequence becomes U+FFFD.
std::wstring wideFromUtf8(std::string_view utf8);

// True when every byte of `text` belongs to a UTF-8 character: no overlong form, surrogate,
// value past U+10FFFF or cut sequence.
bool isUtf8(std::string_view text);

// The character the UTF-8 sequence at `position` spells and the sequence's length, or nullopt
// for a byte that starts no character (cut or overlong sequence, surrogate, past U+10FFFF).
std::optional<std::pair<wchar_t, int>> utf8CharacterAt(std::string_view utf8, std::size_t position);
