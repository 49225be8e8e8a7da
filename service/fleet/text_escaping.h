#pragma once

#include <string>

// `text` as HTML text or attribute value: & < > " ' written as references.
std::string htmlEscaped(const std::string& text);

// `text` as one CSV field: quoted when it holds a comma, semicolon, tab, quote or line end,
// quotes doubled; a field a spreadsheet would take for a formula (= + - @ first) gets an
// apostrophe in front, inside the quotes.
std::string csvField(const std::string& text);

// `text` (UTF-8) as a JSON string with its quotes.
std::string jsonString(const std::string& text);
