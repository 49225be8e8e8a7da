#pragma once

#include <cstdint>
#include <string>

// One entry of an X authority file: the family, then the address, the display number, the
// credential's name and its data, each a big-endian 16-bit length and that many bytes.
inline std::string xAuthorityEntry(std::uint16_t family, const std::string& address,
                                   const std::string& displayNumber, const std::string& name,
                                   const std::string& data) {
  const auto number = [](std::size_t value) {
    return std::string{static_cast<char>(value >> 8 & 0xff), static_cast<char>(value & 0xff)};
  };
  std::string entry = number(family);
  for (const std::string* field : {&address, &displayNumber, &name, &data}) {
    entry += number(field->size()) + *field;
  }
  return entry;
}

// The one credential kind the checker and the test displays use.
inline constexpr char kMitMagicCookie[] = "MIT-MAGIC-COOKIE-1";
