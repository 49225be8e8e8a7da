#include "assessment/salesforce_copy.h"

#include <set>
#include <string>

#include <boost/property_tree/xml_parser.hpp>

#include "assessment/xml_name.h"

namespace {

namespace pt = boost::property_tree;

std::string writableComment(const std::string& text) {
  std::string written;
  for (const char c : text) {
    if (c == '-' && written.ends_with('-')) written += ' ';
    written += c;
  }
  if (written.ends_with('-')) written += ' ';
  return written;
}

// The file may repeat an attribute, and two names may become one when they are escaped or
// shortened to ASCII; no XML reader takes an element with the same attribute twice.
pt::ptree writableAttributes(const pt::ptree& attributes, bool ansiCodePage) {
  pt::ptree written;
  std::set<std::string> taken;
  for (const auto& [name, value] : attributes) {
    const std::string first = ansiCodePage ? name : asciiXmlName(name);
    std::string unique = first;
    for (int copy = 2; taken.contains(unique); ++copy) unique = first + "_" + std::to_string(copy);
    taken.insert(unique);
    written.push_back({unique, value});
  }
  return written;
}

}  // namespace

pt::ptree writableSalesforceCopy(const pt::ptree& record, bool ansiCodePage) {
  pt::ptree written(record.data());
  for (const auto& [name, child] : record) {
    if (name == pt::xml_parser::xmlattr<std::string>()) {
      written.push_back({name, writableAttributes(child, ansiCodePage)});
    } else if (name == pt::xml_parser::xmlcomment<std::string>()) {
      written.push_back({name, pt::ptree(writableComment(child.data()))});
    } else {
      written.push_back(
          {ansiCodePage ? name : asciiXmlName(name), writableSalesforceCopy(child, ansiCodePage)});
    }
  }
  return written;
}
