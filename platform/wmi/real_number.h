#pragma once

#include <optional>
#include <string>
#include <string_view>

// Reals in the form the machine's files and Windows' values use, a full stop before the
// fraction, whatever locale the process was switched to (the window's toolkit switches it).

// The number that `text` spells whole ("3.20", "-1e3"); nullopt for anything else.
std::optional<double> parseReal(std::string_view text);

// `number` with `significantDigits` significant digits, as printf's "%.*G" in the C locale:
// "2.5", "1E+20".
std::string realText(double number, int significantDigits);
