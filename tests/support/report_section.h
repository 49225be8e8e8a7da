#pragma once

#include <map>
#include <string>
#include <vector>

#include <boost/property_tree/ptree.hpp>

using ReportInstance = std::map<std::string, std::string>;

// The instances of one section of a read report, each as its property texts (attributes and
// the section's own text left out).
inline std::vector<ReportInstance> reportSection(const boost::property_tree::ptree& report,
                                                 const std::string& sectionName) {
  std::vector<ReportInstance> instances;
  for (const auto& [node, content] : report.front().second.get_child(sectionName)) {
    if (node == "<xmlattr>") continue;
    ReportInstance instance;
    for (const auto& [property, value] : content) {
      if (property != "<xmlattr>") instance[property] = value.data();
    }
    instances.push_back(instance);
  }
  return instances;
}
