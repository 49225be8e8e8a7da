#include <unistd.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include "tests/e2e/background_process.h"
#include "tests/e2e/xvfb_display.h"
#include "tests/support/run_program.h"
#include "tests/support/running_compatibility_server.h"
#include "tests/support/temporary_directory.h"

namespace {

const boost::filesystem::path kProgramDirectory = RVB_BIN_DIR;
const char kTimeout[] = "/usr/bin/timeout";
const char kXdotool[] = "/usr/bin/xdotool";
const char kWindowTitle[] = "^Veltrane Platform Check$";
// The middle of the close button, in the window.
const char kCloseButtonX[] = "821";
const char kCloseButtonY[] = "496";

std::string contentOf(const boost::filesystem::path& file) {
  std::ifstream in(file.string(), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

class WindowModeTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* idFile : {"pciids.xml", "usbids.xml"}) {
      boost::filesystem::copy_file(kProgramDirectory / idFile, work_.path() / idFile);
    }
    boost::filesystem::copy_file(RVB_SAMPLE_SALESFORCE_FILE, work_.path() / "sfdc.xml");
  }

  // The checker in window mode on the test's own display.
  std::unique_ptr<BackgroundProcess> startChecker(const std::vector<std::string>& arguments) {
    BackgroundProcess::Options options;
    options.workingDirectory = work_.path();
    options.environment = {{"DISPLAY", display_.name()},
                           {"QT_QPA_PLATFORM", std::nullopt},
                           {"WAYLAND_DISPLAY", std::nullopt}};
    options.outputFile = work_.path() / "checker.out";
    options.errorFile = work_.path() / "checker.err";
    return std::make_unique<BackgroundProcess>(kProgramDirectory / "Rvb_Check", arguments, options);
  }

  ProgramResult xdotool(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"60", kXdotool});
    return runProgram(kTimeout, arguments, work_.path(), {{"DISPLAY", display_.name()}});
  }

  // Waits for the main window and returns its id; empty when it never shows. Message boxes
  // may carry the same title, so the window is told by its size.
  std::string waitForMainWindow() const {
    const ProgramResult found =
        xdotool({"search", "--sync", "--onlyvisible", "--name", kWindowTitle});
    std::istringstream ids(found.out);
    for (std::string id; std::getline(ids, id);) {
      const std::string geometry = xdotool({"getwindowgeometry", "--shell", id}).out;
      if (geometry.find("WIDTH=859\nHEIGHT=515\n") != std::string::npos) return id;
    }
    return {};
  }

  // Clicks the close button until the checker has ended; its exit status, or nullopt when it
  // does not end. The button shows only once the response is on screen, and clicks made
  // while the assessment holds the window wait for it.
  std::optional<int> closeWithCloseButton(const std::string& window, BackgroundProcess& checker) {
    constexpr int kClicks = 60;
    constexpr int kChecksPerClick = 10;
    for (int click = 0; click < kClicks; ++click) {
      xdotool({"mousemove", "--window", window, kCloseButtonX, kCloseButtonY, "click", "1"});
      for (int check = 0; check < kChecksPerClick; ++check) {
        if (const auto status = checker.exitStatus()) return status;
        usleep(50'000);
      }
    }
    return std::nullopt;
  }

  std::string checkerOutput() const { return contentOf(work_.path() / "checker.out"); }
  std::string checkerErrors() const { return contentOf(work_.path() / "checker.err"); }

  XvfbDisplay display_;
  TemporaryDirectory work_;
};

TEST_F(WindowModeTest, SavedResponseStaysOnScreenUntilTheCloseButtonIsClicked) {
  work_.writeFile("answer.xml",
                  "<TavloReadyReport version=\"0.9\"><Overall><TavloCompatibility status=\"yes\">"
                  "Ready</TavloCompatibility></Overall></TavloReadyReport>");
  auto checker = startChecker({"-i", "answer.xml"});

  const std::string window = waitForMainWindow();
  ASSERT_FALSE(window.empty()) << checkerOutput() << checkerErrors();
  EXPECT_FALSE(checker->exitStatus()) << "the checker waits for its window";

  EXPECT_EQ(closeWithCloseButton(window, *checker), 0) << checkerErrors();
  // The saved response is shown without inspecting or sending anything.
  EXPECT_EQ(checkerOutput(), "Xml result saved to \n");
  EXPECT_FALSE(boost::filesystem::exists(work_.path() / "results.xml"));
}

TEST_F(WindowModeTest, AssessmentRunsBehindTheWindowWhichShowsTheAnswerUntilClosed) {
  RunningCompatibilityServer server;
  auto checker = startChecker({"--url=" + server.url()});

  const std::string window = waitForMainWindow();
  ASSERT_FALSE(window.empty()) << checkerOutput() << checkerErrors();

  // A message box (unreadable answer, client too old) would keep the close button from
  // being clicked.
  EXPECT_EQ(closeWithCloseButton(window, *checker), 0) << checkerErrors();
  // The status lines went to the window: the console shows the final line alone.
  EXPECT_EQ(checkerOutput(),
            "Xml result saved to " +
                (boost::filesystem::canonical(work_.path()) / "results.xml").string() + "\n");
  EXPECT_NE(contentOf(work_.path() / "response.xml").find("<TavloReadyReport"), std::string::npos);
}

}  // namespace
