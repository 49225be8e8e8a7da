#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Decodes UTF-8 text from the system into wide text; a malformed sequence becomes U+FFFD.
std::wstring wideFromUtf8(std::string_view utf8);

// `text` with each byte that starts no UTF-8 character (see utf8CharacterAt) replaced by U+FFFD,
// as wideFromUtf8 reads it; the text itself, without a copy, when it is all UTF-8.
std::string repairedUtf8(std::string text);

// Appends the UTF-8 form of `code`, a character (no surrogate, not past U+10FFFF).
void appendUtf8(std::string& utf8, std::uint32_t code);

// True when every byte of `text` belongs to a UTF-8 character: no overlong form, surrogate,
// value past U+10FFFF or cut sequence.
bool isUtf8(std::string_view text);

// The character the UTF-8 sequence at `position` spells and the sequence's length, or nullopt
// for a byte that starts no character (cut or overlong sequence, surrogate, past U+10FFFF).
std::optional<std::pair<wchar_t, int>> utf8CharacterAt(std::string_view utf8, std::size_t position);
