#include "assessment/salesforce_id_file.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include <boost/property_tree/xml_parser.hpp>

#include "assessment/xml_name.h"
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

std::string nameInCodePage(const std::string& utf8) {
  return xmlNameInCodePage(wideFromUtf8(utf8));
}

bool isMarkupEntry(const std::string& name) {
  return name == pt::xml_parser::xmlattr<std::string>() ||
         name == pt::xml_parser::xmlcomment<std::string>();
}

pt::ptree inCodePage(const pt::ptree& tree) {
  pt::ptree converted(inCodePage(tree.data()));
  for (const auto& [name, child] : tree) {
    converted.push_back({isMarkupEntry(name) ? name : nameInCodePage(name), inCodePage(child)});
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
  return inCodePage(parsed);
}
