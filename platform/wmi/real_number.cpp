/*
 * Converts reals to and from text with the charconv functions, which ignore the locale.
 */
#include "platform/wmi/real_number.h"

#include <cctype>
#include <charconv>

std::optional<double> parseReal(std::string_view text) {
  double number = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  // Anything left over refuses the whole text, so "3.2x" is not read as 3.2.
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return number;
}

std::string realText(double number, int significantDigits) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number,
                                          std::chars_format::general, significantDigits);
  // A number that does not fit the buffer gives an empty text.
  std::string text(buffer, error == std::errc() ? end : buffer);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}
