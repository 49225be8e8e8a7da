#pragma once

#include <string>

// The report document with its text in UTF-8: a report declared Windows-1252 or ISO-8859-1
// is converted byte by byte; in any other, a byte that does not belong to a valid UTF-8
// sequence becomes "?". The declaration itself is left as it was.
std::string reportAsUtf8(const std::string& document);
