#include "platform/wmi/default_locale_text.h"

std::optional<std::wstring> wideFromDefaultLocale(std::string_view narrow) {
  std::wstring wide;
  wide.reserve(narrow.size());
  for (char c : narrow) wide.push_back(static_cast<unsigned char>(c));
  return wide;
}

std::optional<std::string> narrowToDefaultLocale(std::wstring_view wide) {
  std::string narrow;
  narrow.reserve(wide.size());
  for (wchar_t c : wide) {
    if (c < 0 || c > 0xFF) return std::nullopt;
    narrow.push_back(static_cast<char>(c));
  }
  return narrow;
}
