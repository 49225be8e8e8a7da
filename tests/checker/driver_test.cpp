/*
 * Drives runChecker in process with fake preparations and several builds of a fake window library,
 * then checks the exit status and the text on the output streams. A preparation returns either a
 * status, which ends the run, or an assessment that the driver runs later, through the window or
 * on the console. Assessments hand results back through RunHandles: status and progress callbacks,
 * and the report path shown in the final line. The fixture makes a temporary folder the working
 * folder, and each test sets the display variables before it calls run().
 */
#include "checker/driver.h"

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include "platform/information_message.h"
#include "tests/support/case_name.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scoped_working_directory.h"
#include "tests/support/temporary_directory.h"

namespace {

constexpr const char* kMissingLibrary = "libNoSuchWindowLibrary.so";

// Stands in for the run preparation: announces itself, and makes an assessment that reports
// one task through whatever callbacks the driver has installed by the time it runs.
PreparationOutcome prepareFakeRun(const RunConfiguration&, const RunHandles& handles) {
  std::cout << "prepare\n";
  // The handles are copied into the lambda because the driver calls it after this function has
  // returned.
  return AssessmentFunction([handles] {
    std::cout << "assess\n";
    const std::int32_t total = 19;
    const std::int32_t failed = 0;
    const std::int32_t succeeded = 1;
    // A callback can be unset, as when the window library lacks the matching export, so each one
    // is tested before the call. With SetStatusLabel missing, the run still prints
    // SetStatusProgressBar(19) but no label lines.
    if (handles.statusCallback) (*handles.statusCallback)("[OK] CPU");
    if (handles.progressCallback) (*handles.progressCallback)(total, failed, succeeded);
    if (handles.statusCallback) (*handles.statusCallback)("");
    handles.reportPath = "./results.xml";
  });
}

// An assessment that writes no report, as when the report cannot be written.
void assessWithoutReport() { std::cout << "assess\n"; }

PreparationOutcome prepareRunWithoutReport(const RunConfiguration&, const RunHandles&) {
  // The assessment gets no handles, so the report path stays as the driver set it up.
  return AssessmentFunction(&assessWithoutReport);
}

constexpr const char* kMessageTitle = "Veltrane Platform Check ";
constexpr const char* kServerGone = "server can not be reached";

// An assessment that reports, as the real one does, that no server took the report.
PreparationOutcome prepareRunWithoutServer(const RunConfiguration&, const RunHandles& handles) {
  return AssessmentFunction([handles] {
    // The path is set here too, so the final line is still expected although no server took the
    // report.
    handles.reportPath = "./results.xml";
    platform::showInformationMessage(kMessageTitle, kServerGone);
  });
}

PreparationOutcome stopAtPreparation(const RunConfiguration&, const RunHandles&) {
  std::cout << "prepare\n";
  // A plain status instead of an assessment: the driver must return it without opening a window or
  // printing a final line.
  return 0;
}

struct Case {
  const char* name;
  std::vector<std::string> arguments;
  std::string windowLibrary;
  bool displayReachable;
  std::string expectedOutput;  // "<report>" stands for the report's absolute path
};

// On the console each status text is printed with a newline, so the closing empty status gives the
// blank line. The progress numbers print nothing.
const std::string kConsoleAssessment = "assess\n[OK] CPU\n\n";
// An assessment that ran and left the path empty gets no final line. In the saved-response case
// the fake window does not call the assessment, and the line is expected with nothing after "to ".
const std::string kFinalLine = "Xml result saved to <report>\n";

const Case kCases[] = {
    {"console mode never loads the window",
     {"-c"},
     FAKE_WINDOW_LIBRARY_COMPLETE,
     true,
     "prepare\n" + kConsoleAssessment + kFinalLine},
    {"window with every export",
     {},
     FAKE_WINDOW_LIBRARY_COMPLETE,
     true,
     "prepare\nShowUiWindow(NA) begins\nassess\nSetStatusLabel([OK] CPU)\n"
     "SetStatusProgressBar(19)\nSetStatusLabel()\nShowUiWindow ends\n" +
         kFinalLine},
    {"window showing a saved response",
     {"-i", "response.xml"},
     FAKE_WINDOW_LIBRARY_COMPLETE,
     true,
     "prepare\nShowUiWindow(response.xml) begins\nShowUiWindow ends\nXml result saved to \n"},
    {"window library missing",
     {},
     kMissingLibrary,
     true,
     "prepare\nUnable to load User interface.  Using console instead\n" + kConsoleAssessment +
         kFinalLine},
    {"no display reachable",
     {},
     FAKE_WINDOW_LIBRARY_COMPLETE,
     false,
     "prepare\nUnable to load User interface.  Using console instead\n" + kConsoleAssessment +
         kFinalLine},
    {"library without ShowUiWindow",
     {},
     FAKE_WINDOW_LIBRARY_WITHOUT_SHOW,
     true,
     "prepare\nUnable to run User Interface.\n" + kConsoleAssessment + kFinalLine},
    {"library with ShowUiWindow only",
     {},
     FAKE_WINDOW_LIBRARY_SHOW_ONLY,
     true,
     "prepare\nShowUiWindow(NA) begins\nassess\nShowUiWindow ends\n" + kFinalLine},
    {"library without SetStatusLabel",
     {},
     FAKE_WINDOW_LIBRARY_SHOW_AND_PROGRESS,
     true,
     "prepare\nShowUiWindow(NA) begins\nassess\nSetStatusProgressBar(19)\nShowUiWindow ends\n" +
         kFinalLine},
};

// Qt's offscreen platform needs no display server, so a reachable display can be had on a machine
// without one. Callers keep the returned object in a local variable so that it outlives the run.
ScopedEnvironment displayEnvironment(bool reachable) {
  return ScopedEnvironment(
      {{"DISPLAY", std::nullopt},
       {"WAYLAND_DISPLAY", std::nullopt},
       {"QT_QPA_PLATFORM", reachable ? std::optional<std::string>("offscreen") : std::nullopt}});
}

class DriverTest : public ::testing::Test {
 protected:
  DriverTest() : workingDirectory_(folder_.path()) {
    folder_.writeFile("sfdc.xml", "<x/>");
    folder_.writeFile("response.xml", "<x/>");
  }

  // Gives the right answer only while the fixture's folder is the working folder. It starts from
  // current_path(), the folder as the process itself sees it, and has no "./" although the fake
  // assessment writes one.
  std::string reportPath() const {
    return (boost::filesystem::current_path() / "results.xml").string();
  }

  struct Outcome {
    int exitStatus;
    std::string out;
    std::string err;
  };

  Outcome run(const std::vector<std::string>& arguments, const RunPreparation& prepare,
              const std::string& windowLibrary) {
    // The pointers refer to the strings in arguments, which must outlive the call. No null pointer
    // closes the list as it would in main, so the count, which includes the program name, is its
    // only end.
    std::vector<const char*> argv{"Rvb_Check"};
    for (const auto& argument : arguments) argv.push_back(argument.c_str());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status =
        runChecker(static_cast<int>(argv.size()), argv.data(), prepare, windowLibrary);
    // The capture works below std::cout, so text still held in the stream's buffer would be
    // missing from it.
    std::cout.flush();
    std::string out = testing::internal::GetCapturedStdout();
    return {status, out, testing::internal::GetCapturedStderr()};
  }

 private:
  // Must stay ahead of workingDirectory_: the constructor takes the path from it, and the reverse
  // order of destruction ends the folder change before the folder goes.
  TemporaryDirectory folder_;
  ScopedWorkingDirectory workingDirectory_;
};

// Adds the parameter through WithParamInterface, since TestWithParam would bring in a second Test
// base beside the one from DriverTest.
class DriverModes : public DriverTest, public ::testing::WithParamInterface<Case> {};

TEST_P(DriverModes, RunsPreparationThenModeThenFinalLine) {
  const Case& c = GetParam();
  const auto display = displayEnvironment(c.displayReachable);
  std::string expected = c.expectedOutput;
  // The table is built before any temporary folder exists, so the path can be filled in only here.
  // The 8 below is the length of the marker, and a case without a marker is compared as it stands.
  const auto marker = expected.find("<report>");
  if (marker != std::string::npos) expected.replace(marker, 8, reportPath());

  const Outcome outcome = run(c.arguments, &prepareFakeRun, c.windowLibrary);

  EXPECT_EQ(outcome.out, expected);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.exitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DriverModes, ::testing::ValuesIn(kCases), CaseName());

TEST_F(DriverTest, PreparationThatStopsEndsTheRunWithItsStatus) {
  const auto display = displayEnvironment(true);
  const Outcome outcome = run({}, &stopAtPreparation, FAKE_WINDOW_LIBRARY_COMPLETE);
  EXPECT_EQ(outcome.out, "prepare\n");
  EXPECT_EQ(outcome.exitStatus, 0);
}

TEST_F(DriverTest, RefusedCommandLineNeverPrepares) {
  const auto display = displayEnvironment(true);
  // The folder holds no result.xml, yet the message is about the two options, so their conflict is
  // found before the report file is looked for. With -c the text comes without a title or a
  // closing newline.
  const Outcome outcome = run({"-i", "-l", "-c"}, &prepareFakeRun, FAKE_WINDOW_LIBRARY_COMPLETE);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "Use only -l or -i option, both are not allowed.");
  EXPECT_EQ(outcome.exitStatus, 1);
}

TEST_F(DriverTest, NoFinalLineWhenTheAssessmentLeftNoReport) {
  const auto display = displayEnvironment(true);
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string expectedOutput;
  } cases[] = {
      {"console", {"-c"}, "assess\n"},
      {"window", {}, "ShowUiWindow(NA) begins\nassess\nShowUiWindow ends\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);

    const Outcome outcome =
        run(c.arguments, &prepareRunWithoutReport, FAKE_WINDOW_LIBRARY_COMPLETE);

    EXPECT_EQ(outcome.out, c.expectedOutput);
    EXPECT_EQ(outcome.exitStatus, 0);
  }
}

TEST_F(DriverTest, InformationMessagesShowOverTheWindowAndAlwaysOnStandardError) {
  const auto display = displayEnvironment(true);
  // The two console rows run against libraries that have no say in the message, so standard output
  // must not show it there, while standard error carries it in each row.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string windowLibrary;
    std::string expectedOutput;  // before the final line
  } cases[] = {
      {"window whose library shows message boxes",
       {},
       FAKE_WINDOW_LIBRARY_COMPLETE,
       "ShowUiWindow(NA) begins\nShowInformationMessage(Veltrane Platform Check : server can not "
       "be reached)\nShowUiWindow ends\n"},
      {"window whose library has no message box",
       {},
       FAKE_WINDOW_LIBRARY_WITHOUT_MESSAGE_BOX,
       "ShowUiWindow(NA) begins\nShowUiWindow ends\n"},
      {"console mode", {"-c"}, FAKE_WINDOW_LIBRARY_COMPLETE, ""},
      {"console after a library without ShowUiWindow",
       {},
       FAKE_WINDOW_LIBRARY_WITHOUT_SHOW,
       "Unable to run User Interface.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);

    const Outcome outcome = run(c.arguments, &prepareRunWithoutServer, c.windowLibrary);

    EXPECT_EQ(outcome.out, c.expectedOutput + "Xml result saved to " + reportPath() + "\n");
    // The title itself ends in a space, which gives "Check : server" once the colon is added.
    EXPECT_EQ(outcome.err, std::string(kMessageTitle) + ": " + kServerGone + "\n");
  }
}

TEST_F(DriverTest, InformationMessagesAfterTheWindowStayOnStandardError) {
  const auto display = displayEnvironment(true);
  // This run opens a window that shows message boxes, and run() collects its output. The message
  // function below takes no handle to a run, so a hook left over from that window would show up on
  // standard output.
  run({}, &prepareRunWithoutServer, FAKE_WINDOW_LIBRARY_COMPLETE);

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  platform::showInformationMessage(kMessageTitle, "late");
  std::cout.flush();
  const std::string out = testing::internal::GetCapturedStdout();

  EXPECT_EQ(out, "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Veltrane Platform Check : late\n");
}

TEST_F(DriverTest, FinalLineShowsTheCompleteReportPath) {
  const auto display = displayEnvironment(false);
  const struct {
    const char* name;
    std::string reportPath;
    // Neither sub nor saved exists in the folder, so the path has to be completed from its text
    // alone: "./sub/../saved/./report.xml" loses "sub/.." and the single dots and becomes
    // saved/report.xml under the working folder.
    std::string complete;  // relative to the working folder
  } cases[] = {
      {"steps up and in", "./sub/../saved/./report.xml", "saved/report.xml"},
      {"folder with a trailing separator", "saved/", "saved"},
      {"folder ending in a dot", "saved/.", "saved"},
      {"the working folder", ".", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunPreparation prepare = [&c](const RunConfiguration&, const RunHandles& handles) {
      return PreparationOutcome(
          AssessmentFunction([&c, handles] { handles.reportPath = c.reportPath; }));
    };
    const boost::filesystem::path folder = boost::filesystem::current_path();
    // The working folder is used as it is rather than joined with an empty name, so no separator
    // can end up behind it.
    const std::string expected =
        c.complete.empty() ? folder.string() : (folder / c.complete).string();

    // If -c tried to load this library, the line about using the console instead would appear and
    // the comparison would fail.
    const Outcome outcome = run({"-c"}, prepare, kMissingLibrary);

    EXPECT_EQ(outcome.out, "Xml result saved to " + expected + "\n");
  }
}

}  // namespace
