#include "service/response_document.h"

#include <sstream>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

namespace {

using boost::property_tree::ptree;

ptree compatibility(Verdict verdict, const std::string& wording = "") {
  ptree element(wording.empty() ? verdictText(verdict) : wording);
  element.put("<xmlattr>.status", statusWord(verdict));
  return element;
}

ptree deviceElement(const DeviceVerdict& device) {
  ptree element;
  element.put("Description", device.description);
  element.put("Caption", device.caption);
  element.add_child("TavloCompatibility", compatibility(device.verdict));
  element.put("Note", device.note);
  element.put("Type", device.type);
  return element;
}

ptree categoryElement(const CategoryVerdict& category) {
  ptree element;
  element.add_child("TavloCompatibility", compatibility(category.verdict, category.wording));
  element.put("DisplayName", category.displayName);
  for (const auto& sub : category.subCategories) {
    ptree subElement;
    subElement.put("DisplayName", sub.displayName);
    for (const auto& device : sub.devices) subElement.add_child("Device", deviceElement(device));
    element.add_child(sub.tag, subElement);
  }
  return element;
}

}  // namespace

std::string writeResponseDocument(const CompatibilityAssessment& assessment,
                                  const std::string& serverVersion) {
  ptree root;
  root.put("<xmlattr>.version", serverVersion);
  ptree overall;
  overall.add_child("TavloCompatibility", compatibility(assessment.overall));
  overall.put("DisplayName", "Overall compatibility");
  // The note is what the window and the console text show of the overall verdict; the Rules
  // element says the same for programs.
  const RulesIdentity& rules = assessment.rules;
  overall.put("Note", assessment.overallNote + " Judged by " + rules.name + " " + rules.version +
                          " of " + rules.date + ".");
  root.add_child("Overall", overall);
  ptree rulesElement(rules.name);
  rulesElement.put("<xmlattr>.version", rules.version);
  rulesElement.put("<xmlattr>.date", rules.date);
  root.add_child("Rules", rulesElement);
  for (const auto& category : assessment.categories) {
    root.add_child(category.tag, categoryElement(category));
  }
  ptree links;
  for (const RulesLink& link : assessment.links) {
    ptree element;
    element.put("Url", link.url);
    element.put("Text", link.text);
    links.add_child("Link", element);
  }
  root.add_child("Links", links);

  ptree document;
  document.add_child("TavloReadyReport", root);
  std::ostringstream out;
  boost::property_tree::write_xml(
      out, document, boost::property_tree::xml_writer_make_settings<std::string>(' ', 2, "utf-8"));
  return out.str();
}
