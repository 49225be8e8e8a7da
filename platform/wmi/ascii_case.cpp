#include "platform/wmi/ascii_case.h"

#include <algorithm>

namespace {

wchar_t lowered(wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; }

}  // namespace

bool equalsIgnoringAsciiCase(std::wstring_view left, std::wstring_view right) {
  return left.size() == right.size() &&
         std::equal(left.begin(), left.end(), right.begin(),
                    [](wchar_t a, wchar_t b) { return lowered(a) == lowered(b); });
}
