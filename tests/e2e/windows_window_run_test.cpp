// The Windows programs from their .zip, unpacked as a customer would, under Wine on a display of
// their own: the checker's window against the compatibility service, its About box and message
// boxes, Rvb_Verdict.exe beside the Linux one, and a window library planted in the working
// folder. The .zip is packed here with CPack (RVB_CPACK_COMMAND, RVB_CPACK_CONFIG) and run in a
// fresh Wine prefix of the test's own, whose server and desktop live on the test's display. With
// RVB_SCREENSHOT_DIR set, the window and the About box are saved there as PNG files.
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include "tests/e2e/background_process.h"
#include "tests/e2e/display_windows.h"
#include "tests/e2e/xvfb_display.h"
#include "tests/support/run_program.h"
#include "tests/support/running_compatibility_server.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/text_lines.h"

namespace {

namespace fs = boost::filesystem;

const fs::path kWine = "/usr/bin/wine";
const char kWindowTitle[] = "Veltrane Platform Check";
const char kAboutTitle[] = " About Veltrane Platform Check";
const char kFallbackLine[] = "Unable to load User interface.  Using console instead";
const char kPlantedMarker[] = "planted-library-loaded";
const std::string kFolder =
    std::string("veltrane-platform-check-") + RVB_PROJECT_VERSION + "-win64";
constexpr int kMainWindowWidth = 859;
constexpr int kMainWindowHeight = 515;
// Middles of the window's buttons and of a category row (the second, Memory), in the window.
const char kCloseButtonX[] = "821";
const char kAboutButtonX[] = "764";
const char kButtonY[] = "496";
const char kCategoryX[] = "600";
const char kCategoryY[] = "120";
// The middle of the About box's close button, in the box.
const char kAboutCloseX[] = "435";
const char kAboutCloseY[] = "190";

std::string contentOf(const fs::path& file) {
  std::ifstream in(file.string(), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

const char* required(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) throw std::runtime_error(std::string(name) + " is not set");
  return value;
}

bool isMainWindow(const WindowPlace& window) {
  return window.width == kMainWindowWidth && window.height == kMainWindowHeight;
}

// The .zip unpacked once, and one display with a client of the test's own that takes pictures
// of the windows on it.
class WindowsWindowRunTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    unpacked_ = new TemporaryDirectory;
    const fs::path packed = unpacked_->path() / "packed";
    const ProgramResult pack =
        runProgram(required("RVB_CPACK_COMMAND"),
                   {"--config", required("RVB_CPACK_CONFIG"), "-B", packed.string()}, "/");
    ASSERT_EQ(pack.exitStatus, 0) << pack.out << pack.err;
    const ProgramResult unpack = runProgram(
        "/usr/bin/unzip", {"-q", (packed / (kFolder + ".zip")).string()}, unpacked_->path());
    ASSERT_EQ(unpack.exitStatus, 0) << unpack.err;
    display_ = new XvfbDisplay;
    prefix_ = new TemporaryDirectory;
    setenv("DISPLAY", display_->name().c_str(), 1);
    setenv("XAUTHORITY", display_->authorityFile().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char name[] = "windows_window_run_test";
    static char* argv[] = {name, nullptr};
    pictures_ = new QGuiApplication(argc, argv);
  }

  static void TearDownTestSuite() {
    runProgram("/usr/bin/wineserver", {"-k"}, "/", environment());
    delete prefix_;
    delete pictures_;
    delete display_;
    delete unpacked_;
  }

  void SetUp() override {
    for (const char* file : {"pciids.xml", "usbids.xml", "sfdc.xml"}) {
      fs::copy_file(programFolder() / file, work_.path() / file);
    }
  }

  static fs::path programFolder() { return unpacked_->path() / kFolder; }

  // The environment of every program under Wine: the test's display and prefix.
  static std::map<std::string, std::optional<std::string>> environment() {
    return display_->session({{"WINEPREFIX", prefix_->path().string()}});
  }

  // A program of the unpacked folder under Wine in the working folder, on the test's display.
  std::unique_ptr<BackgroundProcess> start(const fs::path& program,
                                           const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {program.string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    BackgroundProcess::Options options;
    options.workingDirectory = work_.path();
    options.environment = environment();
    options.outputFile = work_.path() / "program.out";
    options.errorFile = work_.path() / "program.err";
    return std::make_unique<BackgroundProcess>(kWine, all, options);
  }

  std::optional<WindowPlace> waitForMainWindow() const {
    return windows_.waitFor(kWindowTitle, isMainWindow);
  }

  void click(const WindowPlace& window, const char* x, const char* y) const {
    windows_.xdotool({"mousemove", "--window", window.id, x, y, "click", "1"});
  }

  // Clicks the close button until the program has ended; its exit status, or nullopt. The
  // button shows only once the answer is on screen.
  std::optional<int> closeWithCloseButton(const WindowPlace& window, BackgroundProcess& program) {
    for (int click = 0; click < 60; ++click) {
      this->click(window, kCloseButtonX, kButtonY);
      for (int check = 0; check < 10; ++check) {
        if (const auto status = program.exitStatus()) return status;
        usleep(50'000);
      }
    }
    return std::nullopt;
  }

  // Waits until `done` holds, up to a minute.
  template <typename Predicate>
  static bool eventually(Predicate done) {
    for (int attempt = 0; attempt < 600; ++attempt) {
      if (done()) return true;
      usleep(100'000);
    }
    return false;
  }

  static QImage picture(const WindowPlace& window) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(static_cast<WId>(std::stoul(window.id)))
        .toImage();
  }

  // The picture saved for the documentation, when it is asked for.
  static void keep(const QImage& image, const char* fileName) {
    if (const char* folder = std::getenv("RVB_SCREENSHOT_DIR")) {
      image.save(QString::fromStdString((fs::path(folder) / fileName).string()), "PNG");
    }
  }

  std::string output() const { return contentOf(work_.path() / "program.out"); }
  std::string errors() const { return contentOf(work_.path() / "program.err"); }

  static inline TemporaryDirectory* unpacked_ = nullptr;
  static inline XvfbDisplay* display_ = nullptr;
  static inline TemporaryDirectory* prefix_ = nullptr;
  static inline QGuiApplication* pictures_ = nullptr;
  DisplayWindows windows_{*display_};
  TemporaryDirectory work_;
};

TEST_F(WindowsWindowRunTest, WindowShowsTheRunAndItsVerdictOpensCategoriesAndAboutAndCloses) {
  RunningCompatibilityServer server;
  auto checker = start(programFolder() / "Rvb_Check.exe", {"--url=" + server.url()});
  const auto window = waitForMainWindow();
  ASSERT_TRUE(window) << output() << errors();
  // The progress area while the assessment runs, then the verdict rows.
  const QImage running = picture(*window);
  ASSERT_TRUE(eventually([&] { return fs::exists(work_.path() / "response.xml"); }));
  QImage verdict;
  ASSERT_TRUE(eventually([&] {
    usleep(500'000);
    verdict = picture(*window);
    return verdict != running && verdict == picture(*window);
  }));

  click(*window, kCategoryX, kCategoryY);
  QImage opened;
  ASSERT_TRUE(eventually([&] {
    opened = picture(*window);
    return opened != verdict;
  })) << "a click on a category opens it";
  keep(opened, "windows-window-verdict.png");

  click(*window, kAboutButtonX, kButtonY);
  const auto about = windows_.waitFor(kAboutTitle, [](const WindowPlace&) { return true; });
  ASSERT_TRUE(about) << errors();
  usleep(500'000);
  keep(picture(*about), "windows-window-about.png");
  click(*about, kAboutCloseX, kAboutCloseY);
  EXPECT_TRUE(eventually([&] { return windows_.visible(kAboutTitle).empty(); }));

  EXPECT_EQ(closeWithCloseButton(*window, *checker), 0) << errors();
  const std::vector<std::string> out = lines(output());
  ASSERT_EQ(out.size(), 1u) << output();
  EXPECT_EQ(out.front().rfind("Xml result saved to Z:\\", 0), 0u) << out.front();
  EXPECT_TRUE(out.front().ends_with("\\results.xml")) << out.front();
  EXPECT_NE(contentOf(work_.path() / "response.xml").find("<TavloReadyReport"), std::string::npos);
  EXPECT_NE(server.log().find("POST /qdppost.php"), std::string::npos) << server.log();

  // The saved answer as text, as the Linux program gives it.
  const ProgramResult windows =
      runProgram(kWine, {(programFolder() / "Rvb_Verdict.exe").string(), "response.xml"},
                 work_.path(), environment());
  const ProgramResult linux =
      runProgram(required("RVB_LINUX_VERDICT"), {"response.xml"}, work_.path());
  EXPECT_EQ(windows.exitStatus, 0) << windows.err;
  ASSERT_EQ(linux.exitStatus, 0) << linux.err;
  EXPECT_FALSE(lines(linux.out).empty());
  EXPECT_EQ(lines(windows.out), lines(linux.out));
}

TEST_F(WindowsWindowRunTest, MessageBoxesComeUpOverTheWindowWhichThenCloses) {
  work_.writeFile("empty.xml", "");
  RunningCompatibilityServer upgrading(AnswerPolicy::upgrade);
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string boxTitle;
  };
  const Case cases[] = {
      {"empty saved answer", {"-i", "empty.xml"}, "Error"},
      {"server asks for a newer client", {"--url=" + upgrading.url()}, kWindowTitle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto checker = start(programFolder() / "Rvb_Check.exe", c.arguments);
    const auto window = waitForMainWindow();
    ASSERT_TRUE(window) << output() << errors();
    const auto box =
        windows_.waitFor(c.boxTitle, [](const WindowPlace& w) { return !isMainWindow(w); });
    ASSERT_TRUE(box) << output() << errors();
    // Owned by the window: on top of it.
    EXPECT_GT(box->centreX(), window->x);
    EXPECT_LT(box->centreX(), window->x + window->width);
    EXPECT_GT(box->centreY(), window->y);
    EXPECT_LT(box->centreY(), window->y + window->height);
    windows_.pressReturn(*box);
    EXPECT_EQ(closeWithCloseButton(*window, *checker), 0) << errors();
  }
}

TEST_F(WindowsWindowRunTest, AWindowLibraryInTheWorkingFolderIsNotLoaded) {
  // The program folder without its window library, and one planted where the user works.
  TemporaryDirectory bare;
  const fs::path program = bare.path() / kFolder;
  fs::create_directories(program);
  for (const fs::directory_entry& entry : fs::directory_iterator(programFolder())) {
    if (entry.path().filename() != "Gui.dll") {
      fs::copy(entry.path(), program / entry.path().filename(), fs::copy_options::recursive);
    }
  }
  const fs::path planted = required("RVB_PLANTED_LIBRARY");
  fs::copy_file(planted, work_.path() / "Gui.dll");
  RunningCompatibilityServer server;
  const ProgramResult run =
      runProgram(kWine, {(program / "Rvb_Check.exe").string(), "--url=" + server.url()},
                 work_.path(), environment());
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  ASSERT_FALSE(lines(run.out).empty());
  EXPECT_EQ(lines(run.out).front(), kFallbackLine);
  EXPECT_FALSE(fs::exists(work_.path() / kPlantedMarker)) << "the planted library was loaded";

  // The same library in the program folder is loaded, and says so.
  fs::copy_file(planted, program / "Gui.dll");
  fs::remove(work_.path() / "Gui.dll");
  const ProgramResult beside =
      runProgram(kWine, {(program / "Rvb_Check.exe").string(), "--url=" + server.url()},
                 work_.path(), environment());
  EXPECT_EQ(beside.exitStatus, 0) << beside.err;
  EXPECT_TRUE(fs::exists(work_.path() / kPlantedMarker));
}

}  // namespace
