#pragma once

#include <string_view>

// WMI compares names and query texts without regard to case; the names and texts this system
// compares are ASCII, so only the ASCII letters are folded.
bool equalsIgnoringAsciiCase(std::wstring_view left, std::wstring_view right);
bool equalsIgnoringAsciiCase(std::string_view left, std::string_view right);
