#pragma once

#include <string>
#include <string_view>

// An XML document's bytes re-encoded as UTF-8, from the encoding its declaration names
// ("ISO-8859-1", "windows-1252" ...; UTF-8 when it names none, or one unknown here). A byte
// sequence that is no character of that encoding becomes U+FFFD. The declaration itself is
// left as it was.
std::string xmlDocumentAsUtf8(std::string_view document);
