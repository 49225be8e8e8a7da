#include "platform/wmi/ascii_case.h"

#include <algorithm>

namespace {

template <class Char>
Char lowered(Char c) {
  return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

template <class Char>
bool equalFolded(std::basic_string_view<Char> left, std::basic_string_view<Char> right) {
  return left.size() == right.size() &&
         std::equal(left.begin(), left.end(), right.begin(),
                    [](Char a, Char b) { return lowered(a) == lowered(b); });
}

}  // namespace

bool equalsIgnoringAsciiCase(std::wstring_view left, std::wstring_view right) {
  return equalFolded(left, right);
}

bool equalsIgnoringAsciiCase(std::string_view left, std::string_view right) {
  return equalFolded(left, right);
}
