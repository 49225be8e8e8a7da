#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include "platform/display/socket_connection.h"
#include "tests/e2e/background_process.h"
#include "tests/e2e/display_windows.h"
#include "tests/e2e/xvfb_display.h"
#include "tests/support/refusing_port.h"
#include "tests/support/run_program.h"
#include "tests/support/running_compatibility_server.h"
#include "tests/support/temporary_directory.h"

namespace {

using Environment = std::map<std::string, std::optional<std::string>>;

const boost::filesystem::path kProgramDirectory = RVB_BIN_DIR;
const char kTimeout[] = "/usr/bin/timeout";
const char kWindowTitle[] = "Veltrane Platform Check";
const char kMessageTitle[] = "Veltrane Platform Check ";
const char kServerUnreachable[] =
    "Veltrane Enterprise Check server can not be reached at this time, please contact your "
    "Quillon sales/support and forward results.xml (in same directory as Rvb_Check.exe)";
const char kFallbackLine[] = "Unable to load User interface.  Using console instead\n";
constexpr int kMainWindowWidth = 859;
constexpr int kMainWindowHeight = 515;
// What the toolkit takes a window frame to add when no window manager says.
constexpr int kUnseenFrameWidth = 10;
constexpr int kUnseenFrameHeight = 40;
// The middle of the close button, in the window.
const char kCloseButtonX[] = "821";
const char kCloseButtonY[] = "496";

std::string contentOf(const boost::filesystem::path& file) {
  std::ifstream in(file.string(), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The lines of the checker's information messages in `errors`, without the toolkit's notes.
std::string informationMessageLines(const std::string& errors) {
  std::istringstream in(errors);
  std::string messages;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(std::string(kMessageTitle) + ": ")) messages += line + "\n";
  }
  return messages;
}

// Message boxes may carry the window's title, so the main window is told by its size.
bool isMainWindow(const WindowPlace& window) {
  return window.width == kMainWindowWidth && window.height == kMainWindowHeight;
}

// A Unix socket that stands in for a display server's: bound but never listening (nobody
// serves it), or listening but never answering.
class StandInSocket {
 public:
  // At the file `path`, or with `abstractName` under that name in the abstract namespace.
  StandInSocket(const std::string& path, bool abstractName, bool listening)
      : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const auto address = platform::unixSocketAddress(path, abstractName);
    bound_ =
        address &&
        bind(fd_, reinterpret_cast<const sockaddr*>(&address->address), address->length) == 0 &&
        (!listening || listen(fd_, 4) == 0);
  }
  ~StandInSocket() { close(fd_); }
  StandInSocket(const StandInSocket&) = delete;
  StandInSocket& operator=(const StandInSocket&) = delete;

  bool bound() const { return bound_; }

 private:
  int fd_;
  bool bound_ = false;
};

// The socket of an X display whose number nobody uses, in the abstract namespace so that no
// file is needed; `display` gets the value for DISPLAY.
std::unique_ptr<StandInSocket> standInX11Display(bool listening, std::string& display) {
  for (int number = 60100; number < 60200; ++number) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    if (boost::filesystem::exists(path)) continue;
    auto socket = std::make_unique<StandInSocket>(path, true, listening);
    if (!socket->bound()) continue;
    display = ":" + std::to_string(number);
    return socket;
  }
  return nullptr;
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
    options.environment = display_.session();
    options.outputFile = work_.path() / "checker.out";
    options.errorFile = work_.path() / "checker.err";
    return std::make_unique<BackgroundProcess>(kProgramDirectory / "Rvb_Check", arguments, options);
  }

  std::optional<WindowPlace> waitForMainWindow() const {
    return windows_.waitFor(kWindowTitle, isMainWindow);
  }
  std::optional<WindowPlace> waitForMessageBox(const std::string& title) const {
    return windows_.waitFor(title, [](const WindowPlace& w) { return !isMainWindow(w); });
  }
  bool messageBoxShown(const std::string& title) const {
    const std::vector<WindowPlace> shown = windows_.visible(title);
    return std::any_of(shown.begin(), shown.end(),
                       [](const WindowPlace& w) { return !isMainWindow(w); });
  }

  // Clicks the close button until the checker has ended; its exit status, or nullopt when it
  // does not end. The button shows only once the response is on screen, and clicks made
  // while the assessment holds the window wait for it.
  std::optional<int> closeWithCloseButton(const WindowPlace& window, BackgroundProcess& checker) {
    constexpr int kClicks = 60;
    constexpr int kChecksPerClick = 10;
    for (int click = 0; click < kClicks; ++click) {
      windows_.xdotool(
          {"mousemove", "--window", window.id, kCloseButtonX, kCloseButtonY, "click", "1"});
      for (int check = 0; check < kChecksPerClick; ++check) {
        if (const auto status = checker.exitStatus()) return status;
        usleep(50'000);
      }
    }
    return std::nullopt;
  }

  std::string checkerOutput() const { return contentOf(work_.path() / "checker.out"); }
  std::string checkerErrors() const { return contentOf(work_.path() / "checker.err"); }
  std::string finalLine() const {
    return "Xml result saved to " +
           (boost::filesystem::canonical(work_.path()) / "results.xml").string() + "\n";
  }

  XvfbDisplay display_;
  DisplayWindows windows_{display_};
  TemporaryDirectory work_;
};

TEST_F(WindowModeTest, SavedResponseStaysOnScreenUntilTheCloseButtonIsClicked) {
  work_.writeFile("answer.xml",
                  "<TavloReadyReport version=\"0.9\"><Overall><TavloCompatibility status=\"yes\">"
                  "Ready</TavloCompatibility></Overall></TavloReadyReport>");
  auto checker = startChecker({"-i", "answer.xml"});

  const auto window = waitForMainWindow();
  ASSERT_TRUE(window) << checkerOutput() << checkerErrors();
  EXPECT_FALSE(checker->exitStatus()) << "the checker waits for its window";

  EXPECT_EQ(closeWithCloseButton(*window, *checker), 0) << checkerErrors();
  // The saved response is shown without inspecting or sending anything.
  EXPECT_EQ(checkerOutput(), "Xml result saved to \n");
  EXPECT_FALSE(boost::filesystem::exists(work_.path() / "results.xml"));
}

TEST_F(WindowModeTest, AssessmentRunsBehindTheWindowWhichShowsTheAnswerUntilClosed) {
  RunningCompatibilityServer server;
  auto checker = startChecker({"--url=" + server.url()});

  const auto window = waitForMainWindow();
  ASSERT_TRUE(window) << checkerOutput() << checkerErrors();

  // A message box (unreadable answer, client too old) would keep the close button from
  // being clicked.
  EXPECT_EQ(closeWithCloseButton(*window, *checker), 0) << checkerErrors();
  // The status lines went to the window: the console shows the final line alone.
  EXPECT_EQ(checkerOutput(), finalLine());
  EXPECT_NE(contentOf(work_.path() / "response.xml").find("<TavloReadyReport"), std::string::npos);
}

TEST_F(WindowModeTest, EveryMessageBoxSitsOverTheWindowWhichThenClosesCleanly) {
  const RefusingPort unreachable;
  work_.writeFile("empty.xml", "");
  work_.writeFile("newer.xml", "<TavloReadyReport version=\"99.0\"/>");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> boxTitles;  // in the order the boxes come up
    std::string expectedOutput;
    std::string expectedErrors;  // the information messages among them
  };
  const Case cases[] = {
      {"empty saved response", {"-i", "empty.xml"}, {"Error"}, "Xml result saved to \n", ""},
      // The reason first, then what the window makes of the empty answer.
      {"no answer from an unreachable server",
       {"-r", unreachable.url()},
       {kMessageTitle, "Error"},
       finalLine(),
       std::string(kMessageTitle) + ": " + kServerUnreachable + "\n"},
      {"server asks for a newer client",
       {"-i", "newer.xml"},
       {kWindowTitle},
       "Xml result saved to \n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto checker = startChecker(c.arguments);
    const auto window = waitForMainWindow();
    ASSERT_TRUE(window) << checkerOutput() << checkerErrors();
    for (std::size_t i = 0; i < c.boxTitles.size(); ++i) {
      SCOPED_TRACE(c.boxTitles[i]);
      const auto box = waitForMessageBox(c.boxTitles[i]);
      ASSERT_TRUE(box) << checkerOutput() << checkerErrors();
      for (std::size_t later = i + 1; later < c.boxTitles.size(); ++later) {
        EXPECT_FALSE(messageBoxShown(c.boxTitles[later])) << "before " << c.boxTitles[i];
      }
      // Owned by the window: centred on it, up to the room the toolkit leaves for a frame it
      // cannot see without a window manager.
      EXPECT_LE(std::abs(box->centreX() - window->centreX()), kUnseenFrameWidth + 1);
      EXPECT_LE(std::abs(box->centreY() - window->centreY()), kUnseenFrameHeight + 1);
      windows_.pressReturn(*box);
    }

    EXPECT_EQ(closeWithCloseButton(*window, *checker), 0) << checkerErrors();
    EXPECT_EQ(checkerOutput(), c.expectedOutput);
    EXPECT_EQ(informationMessageLines(checkerErrors()), c.expectedErrors);
  }
}

TEST_F(WindowModeTest, WhereNoWindowCanStartTheWholeRunTakesPlaceOnTheConsole) {
  RunningCompatibilityServer server;
  std::string unservedDisplay;
  std::string silentDisplay;
  const auto unserved = standInX11Display(false, unservedDisplay);
  const auto silent = standInX11Display(true, silentDisplay);
  const std::string waylandSocket = (work_.path() / "wayland-0").string();
  const StandInSocket silentWayland(waylandSocket, false, true);
  ASSERT_TRUE(unserved && silent && silentWayland.bound());
  struct Case {
    const char* name;
    Environment changes;
  };
  const Case cases[] = {
      {"display refuses a client without its cookie",
       {{"XAUTHORITY", (work_.path() / "no-cookies").string()}}},
      {"display socket nobody serves", {{"DISPLAY", unservedDisplay}}},
      {"display that never answers", {{"DISPLAY", silentDisplay}}},
      {"Wayland display alone, without a usable Wayland platform",
       {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", waylandSocket}}},
      {"platform that does not exist", {{"QT_QPA_PLATFORM", "nosuch"}}},
      {"platform that needs a GPU", {{"QT_QPA_PLATFORM", "eglfs"}}},
      {"framebuffer platform without a framebuffer",
       {{"QT_QPA_PLATFORM", "linuxfb:fb=" + (work_.path() / "no-framebuffer").string()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult run = runProgram(
        kTimeout, {"120", (kProgramDirectory / "Rvb_Check").string(), "--url=" + server.url()},
        work_.path(), display_.session(c.changes));

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with(kFallbackLine)) << run.out;
    EXPECT_NE(run.out.find("\n[OK] CPU\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n\nSending results\n\n"), std::string::npos) << run.out;
    EXPECT_TRUE(run.out.ends_with(finalLine())) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

}  // namespace
