#include "assessment/salesforce_id_file.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "platform/wmi/ansi_code_page.h"
#include "platform/wmi/utf8_text.h"
#include "platform/xml_document_text.h"

namespace {

namespace pt = boost::property_tree;

std::string readBytes(const std::string& path) {
  // A folder opens as a file here and reads as empty; it is no document either.
  boost::system::error_code unexaminable;
  std::ifstream in(path, std::ios::binary);
  if (!in || boost::filesystem::is_directory(path, unexaminable)) {
    throw pt::xml_parser_error("cannot open file", path, 0);
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string inCodePage(const std::string& utf8) { return narrowToAnsiCodePage(wideFromUtf8(utf8)); }

pt::ptree inCodePage(const pt::ptree& tree) {
  pt::ptree converted(inCodePage(tree.data()));
  for (const auto& [name, child] : tree) converted.push_back({inCodePage(name), inCodePage(child)});
  return converted;
}

}  // namespace

pt::ptree readSalesforceIdFile(const std::string& path) {
  std::istringstream document(xmlDocumentAsUtf8(readBytes(path)));
  pt::ptree parsed;
  try {
    pt::read_xml(document, parsed);
  } catch (const pt::xml_parser_error& error) {
    throw pt::xml_parser_error(error.message(), path, error.line());
  }
  return inCodePage(parsed);
}
