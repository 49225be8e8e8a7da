#pragma once

#include <optional>
#include <string>
#include <string_view>

// The C runtime's multibyte and wide conversions under the default locale, which the program
// never changes: every byte is the character of the same value, and back.

// The wide form of `narrow`; nullopt would be a conversion error, which this locale never gives.
std::optional<std::wstring> wideFromDefaultLocale(std::string_view narrow);

// The narrow form of `wide`; nullopt when a character lies above U+00FF.
std::optional<std::string> narrowToDefaultLocale(std::wstring_view wide);
