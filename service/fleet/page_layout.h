#pragma once

#include <cstddef>
#include <string>

// The style sheet every page links to, served as /fleet.css.
extern const char* const kFleetStyleSheet;

// The start of a page up to its heading: the title, the style sheet, a link back to the fleet.
std::string pageHead(const std::string& title);

// The end of a page.
std::string pageEnd();

// A table cell holding `text`, escaped.
std::string cell(const std::string& text);

// A verdict cell: the status word as its class, the wording as its text.
std::string verdictCell(const std::string& word);

// The wording of a status word ("Not compatible" for "no"); the word itself when it names none.
std::string verdictWording(const std::string& word);

// `count` with a comma between thousands: "2,500".
std::string withThousands(std::size_t count);

// "2026-12-18T10:22:33Z" as "2026-12-18 10:22"; other text as it is.
std::string shortTime(const std::string& utc);
