#pragma once

#include <string>
#include <vector>

#include <boost/property_tree/ptree_fwd.hpp>

// The verdicts the server gives, from best to worst; the response writes them as the status
// words "yes", "next", "unknown" and "no".
enum class Verdict { compatible, compatibleWithRemark, undetermined, notCompatible };

struct DeviceVerdict {
  std::string description;
  std::string caption;
  std::string type;
  Verdict verdict = Verdict::compatible;
  std::string note;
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
  std::vector<SubCategoryVerdict> subCategories;
};

// Which rules judged: the answer names them, so that a reader can tell the verdict of the rules
// bundled with the checker from that of another server.
struct RulesIdentity {
  std::string name;     // "Veltrane bundled rules"
  std::string version;  // "1.0"
  std::string date;     // "2026-12-18"
};

struct CompatibilityAssessment {
  RulesIdentity rules;
  Verdict overall = Verdict::compatible;
  std::string overallNote;
  std::vector<CategoryVerdict> categories;  // CPU, Memory, Display, Network, Other
};

// Judges a parsed report (the tree whose root element is "Report"); texts are taken as UTF-8.
CompatibilityAssessment assessReport(const boost::property_tree::ptree& report);

// The worse of two verdicts.
Verdict worse(Verdict left, Verdict right);
