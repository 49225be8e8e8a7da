#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "ids/id_tree.h"

// Where an element lies in the text: from its '<' to just past its end tag or its "/>".
struct TextExtent {
  std::uint32_t offset;
  std::uint32_t length;
};

struct QuickReadResult {
  bool understood = false;     // false: the text is left to the full XML reader
  std::optional<IdTree> root;  // when understood: the first top-level `rootElementName`, if any
  // From quickIndexIdFile: the extent of each element directly below the root, in document
  // order, which is the order of the tree's first level.
  std::vector<TextExtent> childExtents;
};

// Reads id-file XML in one pass without building a document, keeping `deepestKeptLevel`
// levels below the root element. It follows exactly the plain XML that id files are made of
// (declaration, comments, elements, attributes, text, the five named entities) and reports
// anything else, malformed text and elements nested deeper than kDeepestXmlNesting included,
// as not understood, so that the full XML reader decides and words the error. Where it
// understands, it yields the elements and names that reader would.
QuickReadResult quickReadIdFile(std::string_view text, std::string_view rootElementName,
                                int deepestKeptLevel = kDeepestKeptLevel);

// Gives the next bytes of a text into `into`, at most `room` of them: 0 at the end, nullopt when
// the text cannot be read.
using TextSource = std::function<std::optional<std::size_t>(char* into, std::size_t room)>;

// As quickReadIdFile, keeping only the root and the elements directly below it, with where
// each of those lies, so that what is below one can be read from its text alone when needed.
QuickReadResult quickIndexIdFile(std::string_view text, std::string_view rootElementName);

// As above, reading the text from `source` a piece at a time, so that it is never in memory
// whole. A source that fails makes the text not understood.
QuickReadResult quickIndexIdFile(const TextSource& source, std::string_view rootElementName);
