#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// `bytes` in the encoding named `encoding` ("UTF-16", "ISO-8859-2", "Shift_JIS"...) as UTF-8, or
// nothing when the encoding is unknown here. A sequence that is no character becomes U+FFFD;
// `unitSize` is the width of the encoding's code unit, the step after such a sequence.
std::optional<std::string> utf8FromEncoding(std::string_view bytes, const char* encoding,
                                            std::size_t unitSize = 1);

// The wide text as UTF-8.
std::string utf8FromWide(std::wstring_view wide);

}  // namespace platform
