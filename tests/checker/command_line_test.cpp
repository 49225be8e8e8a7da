/*
 * Runs checkCommandLine in process over a table of accepted command lines and compares the
 * configuration it yields with the expected one, field by field. Each case states its expectation
 * as the defaults plus the fields its options change. The fixture fills a temporary folder with
 * the files the checks look for and makes it the working folder, because the default paths are
 * relative. Both output streams are captured around the call and must stay empty.
 */
#include "checker/command_line.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "tests/support/scoped_working_directory.h"
#include "tests/support/temporary_directory.h"

namespace {

// Command lines that pass every check, with the configuration they yield. File names are
// relative to a working folder that holds sfdc.xml, a.xml, result.xml, results.xml,
// response.xml and the folder "saved".
struct Case {
  const char* name;
  std::vector<std::string> arguments;
  RunConfiguration expected;
};

// The values are positional and must follow the field order of RunConfiguration. The two "NA"
// entries are input and load when neither -i nor -l is given.
RunConfiguration defaults() {
  return {"./pciids.xml", "./usbids.xml", "./sfdc.xml", RVB_DEFAULT_SERVER_HOST, "NA", "NA", false};
}

// Takes a plain function pointer, so a case's lambda cannot capture anything.
RunConfiguration with(void (*change)(RunConfiguration&)) {
  RunConfiguration configuration = defaults();
  change(configuration);
  return configuration;
}

// The fixture does not write p.xml or u.xml, so these cases also show that missing id files pass
// this stage. A plain word after -l becomes its value, but in "-i -c" the second word is read as
// an option and input keeps its implicit ./response.xml.
const Case kCases[] = {
    {"no arguments", {}, defaults()},
    {"console", {"-c"}, with([](RunConfiguration& c) { c.console = true; })},
    {"stray word is dropped", {"-c", "extra"}, with([](RunConfiguration& c) { c.console = true; })},
    {"every valued option",
     {"-x", "p.xml", "--usb-xml=u.xml", "-s", "a.xml", "--url", "server:8080"},
     with([](RunConfiguration& c) {
       c.pciXml = "p.xml";
       c.usbXml = "u.xml";
       c.salesforceId = "a.xml";
       c.url = "server:8080";
     })},
    {"unique prefix", {"--pci=p.xml"}, with([](RunConfiguration& c) { c.pciXml = "p.xml"; })},
    {"implicit report", {"-l"}, with([](RunConfiguration& c) { c.load = "./result.xml"; })},
    {"report attached", {"--load=./results.xml"}, with([](RunConfiguration& c) {
       c.load = "./results.xml";
     })},
    {"report in the next word", {"-l", "./results.xml"}, with([](RunConfiguration& c) {
       c.load = "./results.xml";
     })},
    {"report is a folder", {"-l", "saved"}, with([](RunConfiguration& c) { c.load = "saved"; })},
    {"implicit response", {"-i"}, with([](RunConfiguration& c) { c.input = "./response.xml"; })},
    {"response with console", {"-i", "-c"}, with([](RunConfiguration& c) {
       c.input = "./response.xml";
       c.console = true;
     })},
};

class AcceptedCommandLine : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    for (const char* file : {"sfdc.xml", "a.xml", "result.xml", "results.xml", "response.xml"}) {
      folder_.writeFile(file, "<x/>");
    }
    folder_.writeFile("saved/keep", "");
    workingDirectory_.emplace(folder_.path());
  }

 private:
  TemporaryDirectory folder_;
  // Declared after folder_, so it is destroyed first, while the folder still exists. It stays
  // empty until SetUp has written the files.
  std::optional<ScopedWorkingDirectory> workingDirectory_;
};

TEST_P(AcceptedCommandLine, YieldsConfigurationSilently) {
  const Case& c = GetParam();
  std::vector<const char*> argv{"Rvb_Check"};
  for (const auto& argument : c.arguments) argv.push_back(argument.c_str());

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const CommandLineOutcome outcome = checkCommandLine(static_cast<int>(argv.size()), argv.data());
  // Both captures end before the ASSERT below, which returns from the test on failure and would
  // otherwise leave them running into the next case.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  ASSERT_TRUE(outcome.configuration.has_value());
  const RunConfiguration& got = *outcome.configuration;
  EXPECT_EQ(got.pciXml, c.expected.pciXml);
  EXPECT_EQ(got.usbXml, c.expected.usbXml);
  EXPECT_EQ(got.salesforceId, c.expected.salesforceId);
  EXPECT_EQ(got.url, c.expected.url);
  EXPECT_EQ(got.input, c.expected.input);
  EXPECT_EQ(got.load, c.expected.load);
  EXPECT_EQ(got.console, c.expected.console);
}

INSTANTIATE_TEST_SUITE_P(Cases, AcceptedCommandLine, ::testing::ValuesIn(kCases), CaseName());

}  // namespace
