#include "platform/display/window_toolkit.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/display/fake_display_server.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_directory.h"

namespace {

using platform::ToolkitEnvironment;

constexpr int kFirstX11TcpPort = 6000;
// Ample: each display has a fixed share of its own.
constexpr std::chrono::seconds kPatience{5};
const std::string kX11Accepted("\x01\x00\x0b\x00\x00\x00\x00\x00", 8);
const std::string kX11Refused("\x00\x1c\x0b\x00\x00\x00\x07\x00", 8);

std::string waylandDone() {
  const std::uint32_t message[] = {2, 12u << 16 | 0, 1};
  return std::string(reinterpret_cast<const char*>(message), sizeof(message));
}

// Platform plugins, display servers and a framebuffer for the cases to choose from.
class WindowToolkit : public testing::Test {
 protected:
  WindowToolkit() {
    for (const char* plugin :
         {"libqxcb.so", "libqoffscreen.so", "libqeglfs.so", "libqlinuxfb.so"}) {
      plugins_.writeFile(plugin, "");
    }
    waylandPlugins_.writeFile("libqwayland-generic.so", "");
    framebuffer_ = folder_.writeFile("fb0", "").string();
    wayland_ = FakeDisplayServer::onUnixSocket(waylandSocket(), false, waylandDone());
    silentWayland_ = FakeDisplayServer::onUnixSocket(silentWaylandSocket(), false, "");
  }

  std::string x11Display(const FakeDisplayServer& server) const {
    return "127.0.0.1:" + std::to_string(server.port() - kFirstX11TcpPort);
  }
  std::string acceptingX11() const { return x11Display(*acceptingX11_); }
  std::string refusingX11() const { return x11Display(*refusingX11_); }
  std::string waylandSocket() const { return (folder_.path() / "wayland-0").string(); }
  std::string silentWaylandSocket() const { return (folder_.path() / "silent-0").string(); }

  ToolkitEnvironment environment() const {
    ToolkitEnvironment environment;
    environment.pluginFolders = {(folder_.path() / "nowhere").string(), plugins_.path().string()};
    return environment;
  }
  ToolkitEnvironment withWaylandPlugin() const {
    ToolkitEnvironment environment = this->environment();
    environment.pluginFolders.push_back(waylandPlugins_.path().string());
    return environment;
  }

  TemporaryDirectory folder_;
  TemporaryDirectory plugins_;
  TemporaryDirectory waylandPlugins_;
  std::string framebuffer_;
  std::unique_ptr<FakeDisplayServer> acceptingX11_ =
      FakeDisplayServer::onLoopbackPort(kX11Accepted);
  std::unique_ptr<FakeDisplayServer> refusingX11_ = FakeDisplayServer::onLoopbackPort(kX11Refused);
  std::unique_ptr<FakeDisplayServer> wayland_;
  std::unique_ptr<FakeDisplayServer> silentWayland_;
};

TEST_F(WindowToolkit, StartsOnlyWhereAPlatformCanShowTheWindow) {
  struct Case {
    const char* name;
    ToolkitEnvironment environment;
    bool starts;
  };
  const auto with = [](ToolkitEnvironment environment, auto change) {
    change(environment);
    return environment;
  };
  const ToolkitEnvironment plain = environment();
  const Case cases[] = {
      {"nothing to show the window on", plain, false},
      {"offscreen platform", with(plain, [](auto& e) { e.platforms = "offscreen"; }), true},
      {"platform names in any case", with(plain, [](auto& e) { e.platforms = "OffScreen"; }), true},
      {"platform without its plugin", with(plain, [](auto& e) { e.platforms = "nosuch"; }), false},
      {"a missing plugin is passed over",
       with(plain, [](auto& e) { e.platforms = "nosuch;offscreen"; }), true},
      {"a GPU platform would end the process",
       with(plain, [](auto& e) { e.platforms = "eglfs;offscreen"; }), false},
      {"framebuffer that opens",
       with(plain, [this](auto& e) { e.platforms = "linuxfb:fb=" + framebuffer_; }), true},
      {"no framebuffer",
       with(plain, [this](auto& e) { e.platforms = "linuxfb:fb=" + framebuffer_ + "-absent"; }),
       false},
      {"X11 display that accepts", with(plain, [this](auto& e) { e.x11Display = acceptingX11(); }),
       true},
      {"X11 display that refuses", with(plain, [this](auto& e) { e.x11Display = refusingX11(); }),
       false},
      {"X11 display without the X11 plugin",
       with(plain,
            [this](auto& e) {
              e.x11Display = acceptingX11();
              e.pluginFolders.erase(e.pluginFolders.begin() + 1);
            }),
       false},
      {"refused X11 display, then offscreen",
       with(plain,
            [this](auto& e) {
              e.platforms = "xcb;offscreen";
              e.x11Display = refusingX11();
            }),
       true},
      {"Wayland display without the Wayland plugin",
       with(plain, [this](auto& e) { e.waylandDisplay = waylandSocket(); }), false},
      {"Wayland display with the Wayland plugin",
       with(withWaylandPlugin(), [this](auto& e) { e.waylandDisplay = waylandSocket(); }), true},
      {"Wayland session's default display",
       with(withWaylandPlugin(),
            [this](auto& e) {
              e.waylandSession = true;
              e.runtimeDirectory = folder_.path().string();
            }),
       true},
      {"Wayland is not tried outside a Wayland session",
       with(withWaylandPlugin(), [this](auto& e) { e.runtimeDirectory = folder_.path().string(); }),
       false},
      {"silent Wayland display, then X11",
       with(withWaylandPlugin(),
            [this](auto& e) {
              e.waylandDisplay = silentWaylandSocket();
              e.x11Display = acceptingX11();
            }),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::windowToolkitCanStart(c.environment,
                                              std::chrono::steady_clock::now() + kPatience),
              c.starts);
  }
}

TEST(CurrentToolkitEnvironment, ReadsTheVariablesTheToolkitReads) {
  const ScopedEnvironment variables({{"QT_QPA_PLATFORM", "xcb;offscreen"},
                                     {"DISPLAY", ":3"},
                                     {"WAYLAND_DISPLAY", ""},
                                     {"XDG_SESSION_TYPE", "wayland"},
                                     {"XDG_RUNTIME_DIR", "/run/user/1000"},
                                     {"XAUTHORITY", "/home/user/.Xauthority-1"},
                                     {"QT_QPA_PLATFORM_PLUGIN_PATH", "/opt/platforms"},
                                     {"QT_PLUGIN_PATH", "/opt/one::/opt/two"}});
  const ToolkitEnvironment environment = platform::currentToolkitEnvironment();

  EXPECT_EQ(environment.platforms, "xcb;offscreen");
  EXPECT_EQ(environment.x11Display, ":3");
  EXPECT_EQ(environment.waylandDisplay, std::nullopt);
  EXPECT_TRUE(environment.waylandSession);
  EXPECT_EQ(environment.runtimeDirectory, "/run/user/1000");
  EXPECT_EQ(environment.x11AuthorityFile, "/home/user/.Xauthority-1");
  ASSERT_EQ(environment.pluginFolders.size(), 4u);
  EXPECT_EQ(environment.pluginFolders[0], "/opt/platforms");
  EXPECT_EQ(environment.pluginFolders[1], "/opt/one/platforms");
  EXPECT_EQ(environment.pluginFolders[2], "/opt/two/platforms");
  EXPECT_EQ(environment.pluginFolders[3].filename(), "platforms");
}

TEST(CurrentToolkitEnvironment, AuthorityFileDefaultsToTheHomeFolder) {
  struct Case {
    const char* name;
    std::optional<std::string> xauthority;
    const char* expected;
  };
  const Case cases[] = {
      {"unset", std::nullopt, "/home/user/.Xauthority"},
      {"set but empty", "", ""},
      {"set", "/tmp/cookies", "/tmp/cookies"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScopedEnvironment variables({{"HOME", "/home/user"}, {"XAUTHORITY", c.xauthority}});
    EXPECT_EQ(platform::currentToolkitEnvironment().x11AuthorityFile, c.expected);
  }
}

}  // namespace
