#pragma once

#include <QString>

class TavloCompatibility;

// The verdict of a compatibility response as console text, read by the window's rules. When the
// server asks for a newer client than `clientVersion` (the checker's version as the window
// compares it, "3. 0. 0. 0"), the text is the window's upgrade message alone. Otherwise it is the
// overall verdict with its note, one line per category as the window lists them from the top,
// every device whose status is not exactly "yes" under its category and sub-category with its
// note, and the links the window shows. Each verdict starts with a marker ("[yes]", "[next]",
// "[no]", "[?]"; "[i]" for a note), which `colour` colours for a terminal. Lines are folded at
// 80 columns; runs of blanks and line breaks in the response's texts read as one blank.
QString verdictText(const TavloCompatibility& reader, const QString& clientVersion, bool colour);
