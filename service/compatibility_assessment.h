#pragma once

#include <string>
#include <vector>

#include <boost/property_tree/ptree_fwd.hpp>

#include "service/compatibility_rules.h"
#include "service/verdict.h"

struct DeviceVerdict {
  std::string description;
  std::string caption;
  std::string type;
  Verdict verdict = Verdict::compatible;
  std::string note;
  bool judged = true;  // false for software, which is listed but not judged
};

struct SubCategoryVerdict {
  std::string tag;  // element name, e.g. "Video"
  std::string displayName;
  std::vector<DeviceVerdict> devices;
};

struct CategoryVerdict {
  std::string tag;  // element name, e.g. "Display"
  std::string displayName;
  Verdict verdict = Verdict::compatible;
  std::string wording;  // shown with the verdict; empty: the verdict's own text
  std::vector<SubCategoryVerdict> subCategories;
};

struct CompatibilityAssessment {
  RulesIdentity rules;
  Verdict overall = Verdict::compatible;
  std::string overallNote;
  std::vector<CategoryVerdict> categories;  // CPU, Memory, Display, Network, Other
  std::vector<RulesLink> links;
};

// Judges a parsed report (the tree whose root element is "Report") by `rules`; texts are taken
// as UTF-8.
CompatibilityAssessment assessReport(const boost::property_tree::ptree& report,
                                     const CompatibilityRules& rules);
