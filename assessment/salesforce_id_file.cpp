#include "assessment/salesforce_id_file.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <vector>

#include <boost/property_tree/xml_parser.hpp>

#include "assessment/xml_name.h"
#include "assessment/xml_namespace_scope.h"
#include "platform/regular_file.h"
#include "platform/wmi/ansi_code_page.h"
#include "platform/wmi/utf8_text.h"
#include "platform/xml_document_text.h"
#include "platform/xml_nesting.h"

namespace {

namespace pt = boost::property_tree;

// Only a regular file is read: a pipe or a device could hold the run for ever or never end.
std::string readBytes(const std::string& path) {
  std::optional<std::string> bytes = readRegularFile(path);
  if (!bytes) throw pt::xml_parser_error("cannot open file", path, 0);
  return std::move(*bytes);
}

// The reader ends the document at a zero character and keeps, without a word, what came before.
// No XML text holds one; the record is refused unless only zeros follow, as after a program
// that wrote its string with the terminator.
void rejectZeroCharacter(const std::string& text, const std::string& path) {
  const std::size_t zero = text.find('\0');
  if (zero == std::string::npos || text.find_first_not_of('\0', zero) == std::string::npos) return;
  const auto line = std::count(text.begin(), text.begin() + zero, '\n') + 1;
  throw pt::xml_parser_error("zero character, which no XML text may hold", path, line);
}

std::string inCodePage(const std::string& utf8) { return narrowToAnsiCodePage(wideFromUtf8(utf8)); }

std::string nameInCodePage(const std::string& utf8, bool prefixBound) {
  return xmlNameInCodePage(wideFromUtf8(utf8), prefixBound);
}

const std::string kAttributes = pt::xml_parser::xmlattr<std::string>();
const std::string kComment = pt::xml_parser::xmlcomment<std::string>();

// An element's attributes with their values in the code page, their names as read.
pt::ptree valuesInCodePage(const pt::ptree& attributes) {
  pt::ptree converted;
  for (const auto& [name, value] : attributes) {
    converted.push_back({name, pt::ptree(inCodePage(value.data()))});
  }
  return converted;
}

pt::ptree attributesInCodePage(const pt::ptree& attributes, const XmlNamespaceScope& scope) {
  const pt::ptree values = valuesInCodePage(attributes);
  const std::vector<bool> prefixesBound = scope.attributePrefixesBound(values);
  pt::ptree converted;
  auto bound = prefixesBound.begin();
  for (const auto& [name, value] : values) {
    converted.push_back({nameInCodePage(name, *bound++), value});
  }
  return converted;
}

// The text and the children of an element, or of the document, whose namespaces are `scope`.
pt::ptree contentInCodePage(const pt::ptree& element, const XmlNamespaceScope& scope) {
  pt::ptree converted(inCodePage(element.data()));
  for (const auto& [name, child] : element) {
    if (name == kAttributes) {
      converted.push_back({name, attributesInCodePage(child, scope)});
    } else if (name == kComment) {
      converted.push_back({name, pt::ptree(inCodePage(child.data()))});
    } else {
      const auto attributes = child.get_child_optional(kAttributes);
      const XmlNamespaceScope inner =
          attributes ? scope.inside(valuesInCodePage(*attributes)) : scope;
      converted.push_back(
          {nameInCodePage(name, inner.bindsPrefixOf(name)), contentInCodePage(child, inner)});
    }
  }
  return converted;
}

}  // namespace

pt::ptree readSalesforceIdFile(const std::string& path) {
  const std::string text = xmlDocumentAsUtf8(readBytes(path));
  rejectZeroCharacter(text, path);
  // The reader and the copy below descend the elements by recursion.
  rejectDeepXmlNesting(text, path);
  std::istringstream document(text);
  pt::ptree parsed;
  try {
    pt::read_xml(document, parsed);
  } catch (const pt::xml_parser_error& error) {
    throw pt::xml_parser_error(error.message(), path, error.line());
  }
  return contentInCodePage(parsed, XmlNamespaceScope());
}
