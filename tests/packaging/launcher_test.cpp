// The program run through its launcher as users run it: in the folder it is called from or in a
// new one from the menu, judged by the bundled service or by a named server, on a machine
// without a network.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include "tests/e2e/background_process.h"
#include "tests/e2e/display_windows.h"
#include "tests/e2e/xvfb_display.h"
#include "tests/packaging/installations.h"
#include "tests/support/refusing_port.h"
#include "tests/support/run_program.h"
#include "tests/support/running_compatibility_server.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = boost::filesystem;

const std::string kSalesforceRefusal =
    "Veltrane Platform Check : command line option -s message [salesforce xml file does not "
    "exist.]\n";
const std::string kServerUnreachable =
    "Veltrane Platform Check : Veltrane Enterprise Check server can not be reached at this time";
const std::string kJudgedByTheBundledRules = "Judged by Veltrane bundled rules 1.1 of 2027-01-04.";
const std::string kTitle = "Veltrane Platform Check";
constexpr int kMainWindowWidth = 859;
constexpr int kMainWindowHeight = 515;
// The middle of the main window's close button, in the window.
const char kCloseButtonX[] = "821";
const char kCloseButtonY[] = "496";

// `text` with each run of blanks and line ends made one blank, as the verdict text folds its lines.
std::string unfolded(const std::string& text) {
  std::string result;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank || result.empty() || result.back() != ' ') result += blank ? ' ' : c;
  }
  return result;
}

class LauncherTest : public InstalledPackageTest {
 protected:
  // The checker's last line after a run in `folder`.
  static std::string savedLine(const fs::path& folder) {
    return "Xml result saved to " + (fs::canonical(folder) / "results.xml").string() + "\n";
  }

  static void expectNoProgramLeft(const Installation& installation) {
    EXPECT_TRUE(processesRunning(installation.launcher.parent_path() / kService).empty());
    EXPECT_TRUE(processesRunning(installation.programFolder / "Rvb_Check").empty());
  }

  // An answer of the bundled rules, as a customer would send it in.
  static std::string customersAnswer() {
    TemporaryDirectory customer;
    const ProgramResult run = launchOffline(debInstallation(), {"-c"}, customer.path());
    EXPECT_EQ(run.exitStatus, 0) << describe(run);
    return contentOf(customer.path() / "response.xml");
  }
};

TEST_F(LauncherTest, LauncherChecksTheFolderItIsCalledIn) {
  RunningCompatibilityServer server;
  for (const Installation& installation : installations()) {
    SCOPED_TRACE(installation.name);
    TemporaryDirectory folder;
    fs::copy_file(RVB_SAMPLE_SALESFORCE_FILE, folder.path() / "sfdc.xml");

    const ProgramResult run = launch(installation, {"-c", "--url=" + server.url()}, folder.path());

    EXPECT_EQ(run.exitStatus, 0) << describe(run);
    EXPECT_EQ(run.err, "");
    // The checker's own last line, then the verdict it stored.
    const std::string verdict = verdictText(installation, folder.path() / "response.xml");
    ASSERT_NE(verdict, "");
    EXPECT_TRUE(run.out.ends_with(savedLine(folder.path()) + "\n" + verdict)) << run.out;
    expectReportAndAnswer(folder.path());
  }
}

TEST_F(LauncherTest, WithANamedServerTheRefusalOfAMissingRecordStandsAndTheSampleIsNamed) {
  const RefusingPort unreachable;
  for (const Installation& installation : installations()) {
    SCOPED_TRACE(installation.name);
    TemporaryDirectory folder;

    const ProgramResult run = launch(installation, {"-c", "-r", unreachable.url()}, folder.path());

    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(kSalesforceRefusal, 0), 0u) << run.err;
    const fs::path sample = fs::canonical(installation.programFolder) / "sfdc.xml";
    EXPECT_NE(run.err.find("a sample salesforce file is " + sample.string() + ";"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(entriesOf(folder.path()).empty());
  }
}

TEST_F(LauncherTest, IdFilesTheUserNamesReachTheCheckerInsteadOfTheInstalledOnes) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
  } cases[] = {
      {"short option, value in the next word", {"-c", "-x", "mine.xml"}},
      {"long prefix with its value", {"-c", "--pci=mine.xml"}},
      {"grouped behind the console switch", {"-cxmine.xml"}},
      {"long USB option, value in the next word", {"-c", "--usb-xml", "mine.xml"}},
      {"grouped USB option", {"-cumine.xml"}},
  };
  const Installation& installation = debInstallation();
  TemporaryDirectory folder;
  fs::copy_file(RVB_SAMPLE_SALESFORCE_FILE, folder.path() / "sfdc.xml");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);

    const ProgramResult run = launch(installation, c.arguments, folder.path());

    // Had the launcher named its own file as well, the checker would refuse the second one.
    EXPECT_EQ(run.exitStatus, 0) << describe(run);
    EXPECT_EQ(run.err, "Unable to create IdResolver.  Quitting! File mine.xml doesn't exist\n");
  }
}

TEST_F(LauncherTest, OtherArgumentsReachTheCheckerUnchanged) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    int exitStatus;
  } cases[] = {
      {"help", {"-h"}, 0},
      {"help before sources that exclude each other", {"-h", "-l", "-i"}, 0},
      {"unknown option", {"--bogus"}, 1},
      {"salesforce file named with a blank", {"-s", "no such record.xml"}, 1},
      {"both sources on the console", {"-c", "-i", "-l"}, 1},
      {"both sources without a window", {"-i", "-l"}, 1},
      {"help with a saved answer and no window", {"-i", "-h"}, 0},
  };
  const Installation& installation = debInstallation();
  TemporaryDirectory folder;
  fs::copy_file(RVB_SAMPLE_SALESFORCE_FILE, folder.path() / "sfdc.xml");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);

    const ProgramResult direct =
        runProgram(installation.programFolder / "Rvb_Check", c.arguments, folder.path());
    const ProgramResult launched = launch(installation, c.arguments, folder.path());

    EXPECT_EQ(direct.exitStatus, c.exitStatus) << describe(direct);
    EXPECT_EQ(launched.exitStatus, direct.exitStatus);
    EXPECT_EQ(launched.out, direct.out);
    EXPECT_EQ(launched.err, direct.err);
  }
}

TEST_F(LauncherTest, MenuRunsInANewFolderUnderTheDataDirectory) {
  RunningCompatibilityServer server;
  const struct {
    const char* name;
    std::string dataHome;  // relative to the scratch home; empty: XDG_DATA_HOME unset
  } cases[] = {
      {"XDG_DATA_HOME set", "data"},
      {"XDG_DATA_HOME unset", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory home;
    TemporaryDirectory calledFrom;
    const fs::path dataHome =
        c.dataHome.empty() ? home.path() / ".local/share" : home.path() / c.dataHome;
    const fs::path runs = dataHome / kPackage;
    fs::create_directories(runs);
    fs::copy_file(RVB_SAMPLE_SALESFORCE_FILE, runs / "sfdc.xml");
    Environment environment{{"HOME", home.path().string()}, {"XDG_DATA_HOME", std::nullopt}};
    if (!c.dataHome.empty()) environment["XDG_DATA_HOME"] = dataHome.string();

    const ProgramResult run =
        launch(debInstallation(), {"--new-folder", "-c", "--url=" + server.url()},
               calledFrom.path(), environment);

    EXPECT_EQ(run.exitStatus, 0) << describe(run);
    EXPECT_TRUE(entriesOf(calledFrom.path()).empty());
    std::vector<fs::path> made;
    for (const fs::path& entry : entriesOf(runs)) {
      if (fs::is_directory(entry)) made.push_back(entry);
    }
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NE(run.out.find(savedLine(made[0])), std::string::npos) << run.out;
    expectReportAndAnswer(made[0]);
    // Kept beside the report, for a run that no terminal shows.
    EXPECT_NE(contentOf(made[0] / "run.log").find(savedLine(made[0])), std::string::npos);
  }
}

TEST_F(LauncherTest, MenuRunToANamedServerWithoutTheUsersRecordSaysWhereToKeepIt) {
  TemporaryDirectory home;
  const RefusingPort unreachable;

  const ProgramResult run =
      launch(debInstallation(), {"--new-folder", "-c", "--url=" + unreachable.url()}, home.path(),
             {{"HOME", home.path().string()}, {"XDG_DATA_HOME", "relative"}});

  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err.rfind(kSalesforceRefusal, 0), 0u) << run.err;
  const fs::path record = home.path() / ".local/share" / kPackage / "sfdc.xml";
  EXPECT_NE(run.err.find("keep your record as " + record.string() + "."), std::string::npos)
      << run.err;
}

TEST_F(LauncherTest, LauncherThatCannotStartTheCheckerEndsWithStatusTwo) {
  TemporaryDirectory elsewhere;
  const fs::path copied = elsewhere.path() / "bin" / kPackage;
  fs::create_directories(copied.parent_path());
  fs::copy_file(debInstallation().launcher, copied);
  fs::permissions(copied, fs::owner_all);
  const struct {
    const char* name;
    fs::path launcher;
    std::vector<std::string> arguments;
    Environment environment;
    std::string message;
  } cases[] = {
      {"launcher away from its program folder", copied, {"-h"}, {}, "no checker beside"},
      {"new folder without a data directory",
       debInstallation().launcher,
       {"--new-folder", "-h"},
       {{"HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}},
       "no data directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);

    const ProgramResult run = runProgram(c.launcher, c.arguments, elsewhere.path(), c.environment);

    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

TEST_F(LauncherTest, OfflineRunInAnEmptyFolderEndsWithTheVerdictOfTheBundledRules) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
  } cases[] = {
      {"console asked for", {"-c"}},
      {"no display", {}},
  };
  for (const Installation& installation : installations()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(installation.name + ", " + c.name);
      TemporaryDirectory folder;

      const ProgramResult run = launchOffline(installation, c.arguments, folder.path());

      EXPECT_EQ(run.exitStatus, 0) << describe(run);
      // The sample record stands in for the user's, and the user hears of it in one line.
      const fs::path sample = fs::canonical(installation.programFolder) / "sfdc.xml";
      const std::vector<std::string> notes = lines(run.err);
      ASSERT_EQ(notes.size(), 1u) << run.err;
      EXPECT_NE(notes[0].find("this run uses the sample record " + sample.string() + ";"),
                std::string::npos)
          << notes[0];
      const std::string verdict = verdictText(installation, folder.path() / "response.xml");
      EXPECT_NE(unfolded(verdict).find(kJudgedByTheBundledRules), std::string::npos) << verdict;
      EXPECT_TRUE(run.out.ends_with(savedLine(folder.path()) + "\n" + verdict)) << run.out;
      expectReportAndAnswer(folder.path());
      expectNoProgramLeft(installation);
    }
  }
}

TEST_F(LauncherTest, MenuRunWithoutTheUsersRecordUsesTheSampleAndSaysWhereToKeepIt) {
  TemporaryDirectory home;

  const ProgramResult run =
      launchOffline(debInstallation(), {"--new-folder", "-c"}, home.path(),
                    {{"HOME", home.path().string()}, {"XDG_DATA_HOME", std::nullopt}});

  EXPECT_EQ(run.exitStatus, 0) << describe(run);
  const fs::path runs = home.path() / ".local/share" / kPackage;
  EXPECT_NE(run.err.find("to check with your own record, keep it as " +
                         (runs / "sfdc.xml").string() + "."),
            std::string::npos)
      << run.err;
  EXPECT_NE(unfolded(run.out).find(kJudgedByTheBundledRules), std::string::npos) << run.out;
}

TEST_F(LauncherTest, SavedAnswerIsShownAsTextWithoutContactingAnything) {
  const Installation& installation = debInstallation();
  TemporaryDirectory folder;
  folder.writeFile("answer.xml", customersAnswer());
  const std::string verdict = verdictText(installation, folder.path() / "answer.xml");
  ASSERT_NE(unfolded(verdict).find(kJudgedByTheBundledRules), std::string::npos) << verdict;
  const struct {
    const char* name;
    std::vector<std::string> arguments;
  } cases[] = {
      {"file in the next word", {"-c", "-i", "answer.xml"}},
      {"long option with its value", {"--console", "--input=answer.xml"}},
      {"grouped behind the console switch", {"-ci./answer.xml"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);

    const ProgramResult run = launchOffline(installation, c.arguments, folder.path());

    EXPECT_EQ(run.exitStatus, 0) << describe(run);
    EXPECT_EQ(run.out, verdict);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(entriesOf(folder.path()).size(), 1u) << "nothing was inspected or stored";
  }

  const ProgramResult missing = launch(installation, {"-c", "-i", "missing.xml"}, folder.path());
  EXPECT_EQ(missing.exitStatus, 2) << describe(missing);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err.rfind("Unable to load compatibility response. ", 0), 0u) << missing.err;
}

// The checker without a window works on the console, which inspects and stores a new answer
// over ./response.xml whatever -i names; the launcher shows the saved answer itself instead.
TEST_F(LauncherTest, WithoutAWindowASavedAnswerIsShownAsTextAndKeptByteForByte) {
  const std::string answer = customersAnswer();
  ASSERT_NE(answer, "");
  // A desktop's display, which admits only clients that present its cookie.
  const XvfbDisplay display;
  const TemporaryDirectory elsewhere;
  const Environment noDisplay = {};
  const Environment refusingDisplay = {{"DISPLAY", display.name()},
                                       {"XAUTHORITY", (elsewhere.path() / "no-cookies").string()}};
  const Environment silentWayland = {{"WAYLAND_DISPLAY", "wayland-nobody"},
                                     {"XDG_RUNTIME_DIR", elsewhere.path().string()}};
  const Environment unknownPlatform = {{"QT_QPA_PLATFORM", "nosuch"}};
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    Environment environment;
    const char* shown;
  } cases[] = {
      {"no display, -i", {"-i"}, noDisplay, "response.xml"},
      {"no display, -i FILE", {"-i", "saved.xml"}, noDisplay, "saved.xml"},
      {"no display, -iFILE", {"-isaved.xml"}, noDisplay, "saved.xml"},
      {"no display, --input=FILE", {"--input=saved.xml"}, noDisplay, "saved.xml"},
      {"no display, --input FILE", {"--input", "saved.xml"}, noDisplay, "saved.xml"},
      {"no display, --in=FILE", {"--in=saved.xml"}, noDisplay, "saved.xml"},
      {"display that refuses this client, -i", {"-i"}, refusingDisplay, "response.xml"},
      {"display that refuses this client, --input=FILE",
       {"--input=saved.xml"},
       refusingDisplay,
       "saved.xml"},
      {"Wayland display nobody serves, -i", {"-i"}, silentWayland, "response.xml"},
      {"platform that does not exist, -i FILE", {"-i", "saved.xml"}, unknownPlatform, "saved.xml"},
  };
  for (const Installation& installation : installations()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(installation.name + ", " + c.name);
      TemporaryDirectory folder;
      folder.writeFile("response.xml", answer);
      folder.writeFile("saved.xml", answer);
      fs::copy_file(RVB_SAMPLE_SALESFORCE_FILE, folder.path() / "sfdc.xml");
      const std::string verdict = verdictText(installation, folder.path() / c.shown);
      ASSERT_NE(unfolded(verdict).find(kJudgedByTheBundledRules), std::string::npos) << verdict;

      const ProgramResult run =
          launchOffline(installation, c.arguments, folder.path(), c.environment);

      EXPECT_EQ(run.exitStatus, 0) << describe(run);
      EXPECT_EQ(run.out, verdict);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(contentOf(folder.path() / "response.xml"), answer);
      EXPECT_EQ(contentOf(folder.path() / "saved.xml"), answer);
      EXPECT_EQ(entriesOf(folder.path()).size(), 3u) << "nothing was inspected or stored";
    }
  }
}

TEST_F(LauncherTest, ServiceAndCheckerEndWithAnInterruptedLauncher) {
  const Installation& installation = debInstallation();
  const struct {
    const char* name;
    const char* signal;
    int exitStatus;
  } cases[] = {
      {"interrupted", "INT", 128 + SIGINT},
      {"terminated", "TERM", 128 + SIGTERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory folder;
    fs::copy_file(RVB_SAMPLE_SALESFORCE_FILE, folder.path() / "sfdc.xml");

    // A window that nobody sees stays open until its run is stopped.
    const ProgramResult run =
        runProgram("/usr/bin/timeout",
                   {"--preserve-status", "-s", c.signal, "3", installation.launcher.string()},
                   folder.path(), {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", std::nullopt}});

    EXPECT_EQ(run.exitStatus, c.exitStatus) << describe(run);
    EXPECT_TRUE(fs::exists(folder.path() / "results.xml")) << "the run was under way";
    expectNoProgramLeft(installation);
  }
}

TEST_F(LauncherTest, ServiceEndsWithALauncherKilledOutright) {
  const Installation& installation = debInstallation();
  TemporaryDirectory folder;
  fs::copy_file(RVB_SAMPLE_SALESFORCE_FILE, folder.path() / "sfdc.xml");
  const fs::path service = fs::canonical(installation.launcher.parent_path() / kService);
  const fs::path checker = fs::canonical(installation.programFolder / "Rvb_Check");

  // A window that nobody sees keeps the run going, and the launcher gets no chance to stop
  // anything. Whether the service is still there is asked before the script closes the window,
  // which is the user's to close and which keeps this test's output open.
  const ProgramResult run =
      runProgram("/bin/sh",
                 {"-c",
                  "\"$0\" >/dev/null 2>&1 & sleep 2; kill -KILL $!; sleep 1;"
                  " pgrep -f -- \"^$1\" >/dev/null && echo service still running;"
                  " pkill -TERM -f -- \"^$2\"; exit 0",
                  installation.launcher.string(), service.string(), checker.string()},
                 folder.path(), {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", std::nullopt}});

  EXPECT_EQ(run.exitStatus, 0) << describe(run);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(fs::exists(folder.path() / "results.xml")) << "the run was under way";
}

TEST_F(LauncherTest, ServiceThatCannotStartLeavesTheRunToTheDefaultServer) {
  // An installation whose service is missing.
  TemporaryDirectory copy;
  const fs::path top = installations()[1].launcher.parent_path().parent_path();
  ASSERT_EQ(runProgram("/bin/cp", {"-a", top.string(), copy.path().string()}, "/").exitStatus, 0);
  const fs::path copied = copy.path() / top.filename();
  fs::remove(copied / "bin" / kService);
  const Installation broken{"no service", copied / "bin" / kPackage, copied / "lib" / kPackage,
                            copied / "share"};
  TemporaryDirectory folder;
  fs::copy_file(RVB_SAMPLE_SALESFORCE_FILE, folder.path() / "sfdc.xml");

  const ProgramResult run = launchOffline(broken, {"-c"}, folder.path());

  EXPECT_EQ(run.exitStatus, 0) << describe(run);
  EXPECT_NE(run.err.find("the bundled compatibility service could not start (it is not "
                         "installed at " +
                         (fs::canonical(copied / "bin") / kService).string() + ")"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(kServerUnreachable), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.ends_with(savedLine(folder.path()))) << "no verdict to show";
}

TEST_F(LauncherTest, MenuEntryOnADesktopShowsTheVerdictOfTheBundledRules) {
  const Installation& installation = debInstallation();
  XvfbDisplay display;
  const DisplayWindows windows(display);
  TemporaryDirectory home;
  TemporaryDirectory logs;
  const std::vector<std::string> lines =
      ::lines(contentOf(installation.share / "applications" / (kPackage + ".desktop")));
  const auto exec = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& line) { return line.starts_with("Exec="); });
  ASSERT_EQ(*exec, "Exec=" + kPackage + " --new-folder");
  BackgroundProcess::Options options;
  options.workingDirectory = home.path();
  options.environment =
      display.session({{"HOME", home.path().string()}, {"XDG_DATA_HOME", std::nullopt}});
  options.outputFile = logs.path() / "out";
  options.errorFile = logs.path() / "err";
  std::vector<std::string> command = offlineCommand(installation, {"--new-folder"});
  const std::string program = command.front();
  command.erase(command.begin());
  BackgroundProcess launcher(program, command, options);
  const auto isMainWindow = [](const WindowPlace& w) {
    return w.width == kMainWindowWidth && w.height == kMainWindowHeight;
  };

  // No record of the user's is kept yet: a box says the sample stands in, and where to keep it.
  const auto notice =
      windows.waitFor(kTitle, [&](const WindowPlace& w) { return !isMainWindow(w); });
  ASSERT_TRUE(notice) << contentOf(logs.path() / "err");
  windows.pressReturn(*notice);
  const auto window = windows.waitFor(kTitle, isMainWindow);
  ASSERT_TRUE(window) << contentOf(logs.path() / "err");

  // The answer is stored in the run's folder under the data directory, and no box says it could
  // not be read.
  const fs::path runs = home.path() / ".local/share" / kPackage;
  fs::path answer;
  for (int attempt = 0; attempt < 600 && answer.empty(); ++attempt) {
    boost::system::error_code none;
    for (const fs::path& entry : entriesOf(runs)) {
      if (fs::file_size(entry / "response.xml", none) > 0 && !none) answer = entry / "response.xml";
    }
    usleep(100'000);
  }
  ASSERT_FALSE(answer.empty()) << contentOf(logs.path() / "err");
  EXPECT_NE(contentOf(answer).find(kJudgedByTheBundledRules), std::string::npos);
  sleep(2);
  EXPECT_TRUE(windows.visible("Error").empty());

  // Closed with its close button, the window ends the run, and nothing of it stays behind.
  std::optional<int> status;
  for (int click = 0; click < 60 && !status; ++click) {
    windows.xdotool(
        {"mousemove", "--window", window->id, kCloseButtonX, kCloseButtonY, "click", "1"});
    for (int check = 0; check < 10 && !status; ++check) {
      status = launcher.exitStatus();
      usleep(50'000);
    }
  }
  EXPECT_EQ(status, 0) << contentOf(logs.path() / "err");
  expectNoProgramLeft(installation);
}

}  // namespace
