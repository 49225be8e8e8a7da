#pragma once

#include <string>
#include <string_view>

// An XML document's bytes re-encoded as UTF-8. The encoding is, in this order: UTF-16 after a
// UTF-16 byte-order mark; Windows-1252 where the declaration names ISO-8859-1 or US-ASCII (or
// one of their aliases), as web browsers read them; the encoding the declaration names, unless
// the declaration does not read as itself in it (UTF-16 named over single-byte text); UTF-8
// after a UTF-8 byte-order mark, for a name unknown here, or for valid UTF-8; else
// Windows-1252. A byte sequence that is no character of that encoding becomes U+FFFD. The
// declaration itself is left as it was, and so is a UTF-8 byte-order mark.
std::string xmlDocumentAsUtf8(std::string_view document);
