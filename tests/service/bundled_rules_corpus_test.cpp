// The bundled rules judge reports rebuilt from public hardware probes of real machines as a
// person would: each report's .expected file beside it names the verdicts and the reasons.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <gtest/gtest.h>

#include "service/compatibility_assessment.h"
#include "service/rules_file.h"

namespace {

namespace fs = std::filesystem;

struct Expectation {
  std::map<std::string, std::string> verdicts;               // "overall" or a category: status word
  std::vector<std::pair<std::string, std::string>> reasons;  // category or "Overall", text
};

// Lines "overall: no", "CPU: yes", "reason: CPU: text"; "source:" names where the facts come from.
Expectation readExpectation(const fs::path& file) {
  Expectation expectation;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const auto colon = line.find(": ");
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon);
    const std::string value = line.substr(colon + 2);
    if (key == "source") continue;
    if (key == "reason") {
      const auto split = value.find(": ");
      expectation.reasons.emplace_back(value.substr(0, split), value.substr(split + 2));
    } else {
      expectation.verdicts[key] = value;
    }
  }
  return expectation;
}

// The overall note, or the wording and every device note of a category, as one text.
std::string notesOf(const CompatibilityAssessment& assessment, const std::string& where) {
  if (where == "Overall") return assessment.overallNote;
  std::string notes;
  for (const CategoryVerdict& category : assessment.categories) {
    if (category.tag != where) continue;
    notes += category.wording + "\n";
    for (const auto& sub : category.subCategories) {
      for (const auto& device : sub.devices) notes += device.note + "\n";
    }
  }
  return notes;
}

TEST(BundledRulesCorpus, JudgesRealMachinesAsAPersonExpects) {
  const CompatibilityRules rules = readRulesFile(RVB_DEFAULT_RULES_FILE);
  const fs::path corpus = fs::path(RVB_TEST_DATA) / "corpus";
  std::vector<fs::path> reports;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (entry.path().extension() == ".xml") reports.push_back(entry.path());
  }
  ASSERT_GE(reports.size(), 10u);
  for (const fs::path& report : reports) {
    SCOPED_TRACE(report.filename().string());
    fs::path expectationFile = report;
    expectationFile.replace_extension(".expected");
    ASSERT_TRUE(fs::exists(expectationFile));
    const Expectation expected = readExpectation(expectationFile);
    ASSERT_EQ(expected.verdicts.count("overall"), 1u);
    boost::property_tree::ptree tree;
    boost::property_tree::read_xml(report.string(), tree);

    const CompatibilityAssessment assessment = assessReport(tree, rules);

    for (const auto& [where, word] : expected.verdicts) {
      SCOPED_TRACE(where);
      if (where == "overall") {
        EXPECT_EQ(statusWord(assessment.overall), word) << assessment.overallNote;
        continue;
      }
      bool found = false;
      for (const CategoryVerdict& category : assessment.categories) {
        if (category.tag != where) continue;
        found = true;
        EXPECT_EQ(statusWord(category.verdict), word) << notesOf(assessment, where);
      }
      EXPECT_TRUE(found) << "no category " << where;
    }
    for (const auto& [where, text] : expected.reasons) {
      EXPECT_NE(notesOf(assessment, where).find(text), std::string::npos)
          << where << " lacks \"" << text << "\" in:\n"
          << notesOf(assessment, where);
    }
  }
}

}  // namespace
