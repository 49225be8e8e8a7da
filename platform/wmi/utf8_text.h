#pragma once

#include <string>
#include <string_view>

// Decodes UTF-8 text from the system into wide text; a malformed sequence becomes U+FFFD.
std::wstring wideFromUtf8(std::string_view utf8);
