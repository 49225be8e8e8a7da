#pragma once

#include <string>
#include <string_view>

// Names of a copied XML file as names the report can hold: a character that cannot stand in a
// name there, or cannot start one, is written _xHHHH_ with its code in hex (eight digits past
// U+FFFF). A name that can be written as it is stays as it is.

// `name` in the checker's code page, keeping the ASCII name characters and the code page's
// Latin letters, which every edition of XML accepts in a name. Of its colons only the first may
// stay, when the text before it is a namespace prefix bound where the name stands
// (`prefixBound`) and a local name follows it, which then starts as a name does; all others,
// which would make the name one that no reader that knows namespaces takes, are escaped.
std::string xmlNameInCodePage(std::wstring_view name, bool prefixBound);

// A name from xmlNameInCodePage with every character beyond ASCII escaped, for a report that
// declares another code page, in which those bytes are other characters.
std::string asciiXmlName(std::string_view nameInCodePage);
