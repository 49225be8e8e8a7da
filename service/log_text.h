#pragma once

#include <string>
#include <string_view>

// `text` fit for one line of the log and for a plain-text refusal: control characters (C0, DEL,
// C1) and bytes that are not UTF-8 written as \xHH, a backslash as \\, so that text from a
// request can neither start a line of its own nor send a terminal its escapes.
std::string printableInLog(std::string_view text);
