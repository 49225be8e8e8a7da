#include "platform/xml_nesting.h"

#include <algorithm>
#include <optional>

#include <boost/property_tree/xml_parser.hpp>

#include "platform/xml_markup_scanner.h"

namespace {

// The offset of the first start tag that opens an element deeper than `deepest`.
std::optional<std::size_t> firstTooDeep(std::string_view document, std::size_t deepest) {
  XmlMarkupScanner scanner(document);
  std::size_t depth = 0;
  while (const auto piece = scanner.next()) {
    if (piece->kind == XmlPiece::Kind::endTag && depth > 0) --depth;
    if (piece->kind == XmlPiece::Kind::startTag && ++depth > deepest) return piece->offset;
  }
  return std::nullopt;
}

}  // namespace

void rejectDeepXmlNesting(std::string_view document, const std::string& fileName) {
  const std::optional<std::size_t> tooDeep = firstTooDeep(document, kDeepestXmlNesting);
  if (!tooDeep) return;
  const auto line = std::count(document.begin(), document.begin() + *tooDeep, '\n') + 1;
  throw boost::property_tree::xml_parser_error(
      "elements nested deeper than " + std::to_string(kDeepestXmlNesting) + " levels", fileName,
      static_cast<unsigned long>(line));
}
