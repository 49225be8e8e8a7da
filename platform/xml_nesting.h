#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The deepest element nesting accepted in the documents the checker and its window read. The
// property tree's XML reader, and the tree it builds, descend nested elements by recursion, so
// a deeper document would exhaust the stack instead of failing; the window's document model
// takes time that grows with the square of the depth.
inline constexpr std::size_t kDeepestXmlNesting = 1000;

// Throws the property tree reader's error, "elements nested deeper than 1000 levels" at
// `fileName` and the line of the first element too deep, when `document` nests its elements
// deeper than kDeepestXmlNesting. Markup is followed as that reader follows it (comments,
// processing instructions, CDATA sections, a document type with its internal subset, quoted
// attribute values, the end at a zero byte), so it never reads a document deeper than this.
void rejectDeepXmlNesting(std::string_view document, const std::string& fileName);
