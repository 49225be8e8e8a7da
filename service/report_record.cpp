#include "service/report_record.h"

#include <algorithm>

#include <boost/property_tree/ptree.hpp>

namespace {

using boost::property_tree::ptree;

// The first element named `name` below `tree`, depth first, with the element that holds it.
std::pair<const ptree*, const ptree*> findElement(const ptree& tree, const std::string& name) {
  for (const auto& [childName, child] : tree) {
    if (childName == name) return {&child, &tree};
    const auto found = findElement(child, name);
    if (found.first) return found;
  }
  return {nullptr, nullptr};
}

}  // namespace

ReportRecord recordOf(const ptree& report, std::string rawReport,
                      const CompatibilityAssessment& assessment, std::string answer) {
  ReportRecord record;
  record.machine = identifyMachine(report);
  if (const auto salesforce = report.get_child_optional(ptree::path_type("Report/sfdc", '/'))) {
    const auto [account, holder] = findElement(*salesforce, "AccountId");
    if (account) {
      record.accountId = account->data();
      record.accountName = holder->get<std::string>(ptree::path_type("Name", '\0'), "");
    }
  }
  record.overall = assessment.overall;
  for (std::size_t i = 0; i < kCategoryTags.size(); ++i) {
    for (const auto& category : assessment.categories) {
      if (category.tag == kCategoryTags[i]) record.categories[i] = category.verdict;
    }
  }
  for (const CategoryVerdict& category : assessment.categories) {
    if (category.verdict == Verdict::compatible) continue;
    for (const SubCategoryVerdict& sub : category.subCategories) {
      for (const DeviceVerdict& device : sub.devices) {
        if (device.verdict != category.verdict || device.note.empty()) continue;
        const bool seen =
            std::any_of(record.decidingNotes.begin(), record.decidingNotes.end(),
                        [&](const DecidingNote& kept) {
                          return kept.category == category.tag && kept.note == device.note;
                        });
        if (!seen) record.decidingNotes.push_back({category.tag, category.verdict, device.note});
      }
    }
  }
  record.overallNote = assessment.overallNote;
  record.rules = assessment.rules;
  record.report = std::move(rawReport);
  record.answer = std::move(answer);
  return record;
}
