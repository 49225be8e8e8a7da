#pragma once

#include <optional>
#include <string_view>

#include "ids/id_tree.h"

struct QuickReadResult {
  bool understood = false;     // false: the text is left to the full XML reader
  std::optional<IdTree> root;  // when understood: the first top-level `rootElementName`, if any
};

// Reads id-file XML in one pass without building a document, keeping three levels below the
// root element. It follows exactly the plain XML that id files are made of (declaration,
// comments, elements, attributes, text, the five named entities) and reports anything else,
// malformed text and elements nested deeper than kDeepestXmlNesting included, as not
// understood, so that the full XML reader decides and words the error. Where it understands,
// it yields the elements and names that reader would.
QuickReadResult quickReadIdFile(std::string_view text, std::string_view rootElementName);
