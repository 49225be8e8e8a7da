#pragma once

#include <array>
#include <string>
#include <vector>

#include <boost/property_tree/ptree_fwd.hpp>

#include "service/compatibility_assessment.h"
#include "service/machine_identity.h"

// The categories in the order of the answer and of the store's verdict columns.
inline constexpr std::array<const char*, 5> kCategoryTags = {"CPU", "Memory", "Display", "Network",
                                                             "Other"};

// A note that made a category's verdict: "Hardware virtualisation is required." for CPU, no.
struct DecidingNote {
  std::string category;  // one of kCategoryTags
  Verdict verdict = Verdict::compatible;
  std::string note;
};

// What the store keeps of one answered report.
struct ReportRecord {
  std::string receivedAt;  // UTC, "2026-12-18T10:22:33Z"
  std::string remoteAddress;
  MachineIdentity machine;
  std::string accountId;    // the AccountId of the report's salesforce copy
  std::string accountName;  // the Name beside it
  Verdict overall = Verdict::compatible;
  std::array<Verdict, kCategoryTags.size()> categories{};
  std::string overallNote;
  // What decided each category that is not compatible as it stands: the notes of its devices
  // with the category's verdict, once each.
  std::vector<DecidingNote> decidingNotes;
  RulesIdentity rules;
  std::string report;  // the report part as it came
  std::string answer;  // the compatibility response sent
};

// The record of `report` (parsed, root "Report"), judged as `assessment` and answered with
// `answer`; the time and the sender's address are left to the caller.
ReportRecord recordOf(const boost::property_tree::ptree& report, std::string rawReport,
                      const CompatibilityAssessment& assessment, std::string answer);
