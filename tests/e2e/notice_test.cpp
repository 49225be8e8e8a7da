#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

#include <gtest/gtest.h>

#include "tests/e2e/background_process.h"
#include "tests/e2e/display_windows.h"
#include "tests/e2e/xvfb_display.h"
#include "tests/support/run_program.h"
#include "tests/support/temporary_directory.h"

namespace {

using Environment = std::map<std::string, std::optional<std::string>>;

const boost::filesystem::path kNotice = boost::filesystem::path(RVB_BIN_DIR) / "Rvb_Notice";
const char kUsage[] =
    "usage: Rvb_Notice [--warning] TITLE TEXT\n"
    "       Rvb_Notice --can-show\n";
const char kTitle[] = "Veltrane Platform Check";
const char kText[] = "There is no sfdc.xml here. Keep your salesforce record in the data folder.";
constexpr int kShown = 0;
constexpr int kNoWindow = 3;

std::string contentOf(const boost::filesystem::path& file) {
  std::ifstream in(file.string(), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

class NoticeTest : public testing::Test {
 protected:
  // Rvb_Notice on the test's display (changed by `changes`), waited for; never more than a
  // minute, as a box that stays up would wait for ever.
  ProgramResult runNotice(const std::vector<std::string>& arguments,
                          const Environment& changes) const {
    std::vector<std::string> timed{"60", kNotice.string()};
    timed.insert(timed.end(), arguments.begin(), arguments.end());
    return runProgram("/usr/bin/timeout", timed, work_.path(), display_.session(changes));
  }

  XvfbDisplay display_;
  DisplayWindows windows_{display_};
  TemporaryDirectory work_;
};

TEST_F(NoticeTest, BadCommandLineShowsTheUsage) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
  } cases[] = {
      {"nothing", {}},
      {"a title alone", {kTitle}},
      {"the switch and a title", {"--warning", kTitle}},
      {"one text too many", {kTitle, kText, "more"}},
      {"the switch after the texts", {kTitle, kText, "--warning"}},
      {"a misspelt switch", {"--warnnig", kTitle, kText}},
      {"the switch twice", {"--warning", "--warning", kText}},
      {"the question with a title", {"--can-show", kTitle}},
      {"the question with a message", {"--can-show", kTitle, kText}},
      {"the question behind the switch", {"--warning", "--can-show"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);

    const ProgramResult run = runNotice(c.arguments, {});

    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, kUsage);
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(NoticeTest, WithoutAWindowTheNoticeGoesToStandardErrorAtOnce) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    Environment changes;
  } cases[] = {
      {"no display at all", {kTitle, kText}, {{"DISPLAY", std::nullopt}}},
      {"a warning and no display", {"--warning", kTitle, kText}, {{"DISPLAY", std::nullopt}}},
      {"display refuses a client without its cookie",
       {kTitle, kText},
       {{"XAUTHORITY", (work_.path() / "no-cookies").string()}}},
      {"platform that does not exist", {kTitle, kText}, {{"QT_QPA_PLATFORM", "nosuch"}}},
      {"platform that needs a GPU", {"--warning", kTitle, kText}, {{"QT_QPA_PLATFORM", "eglfs"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();

    const ProgramResult run = runNotice(c.arguments, c.changes);

    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(run.exitStatus, kNoWindow);
    EXPECT_EQ(run.err, std::string(kTitle) + ": " + kText + "\n");
    EXPECT_EQ(run.out, "");
  }
}

// The launcher asks before it runs what would fall back to the console without a window.
TEST_F(NoticeTest, CanShowOnlySaysWhetherABoxCouldBeShown) {
  const struct {
    const char* name;
    Environment changes;
    int exitStatus;
  } cases[] = {
      {"the desktop's display", {}, kShown},
      {"a platform that needs no display", {{"QT_QPA_PLATFORM", "offscreen"}}, kShown},
      {"no display at all", {{"DISPLAY", std::nullopt}}, kNoWindow},
      {"display refuses a client without its cookie",
       {{"XAUTHORITY", (work_.path() / "no-cookies").string()}},
       kNoWindow},
      {"platform that does not exist", {{"QT_QPA_PLATFORM", "nosuch"}}, kNoWindow},
      {"platform that needs a GPU", {{"QT_QPA_PLATFORM", "eglfs"}}, kNoWindow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();

    const ProgramResult run = runNotice({"--can-show"}, c.changes);

    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(run.exitStatus, c.exitStatus);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(NoticeTest, BoxStaysUpUntilReturnIsPressed) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
  } cases[] = {
      {"information", {kTitle, kText}},
      {"warning", {"--warning", kTitle, kText}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BackgroundProcess::Options options;
    options.workingDirectory = work_.path();
    options.environment = display_.session();
    options.outputFile = work_.path() / "notice.out";
    options.errorFile = work_.path() / "notice.err";
    BackgroundProcess notice(kNotice, c.arguments, options);

    const auto box = windows_.waitFor(kTitle, [](const WindowPlace&) { return true; });
    ASSERT_TRUE(box) << contentOf(options.errorFile);
    EXPECT_FALSE(notice.exitStatus()) << "the notice waits for its box to be closed";

    windows_.pressReturn(*box);
    std::optional<int> status;
    for (int check = 0; check < 200 && !status; ++check) {
      usleep(50'000);
      status = notice.exitStatus();
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(contentOf(options.outputFile), "");
    // The toolkit may write notes of its own; the notice did not go to the console as well.
    EXPECT_EQ(contentOf(options.errorFile).find(kText), std::string::npos);
  }
}

}  // namespace
