#include "platform/display.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_directory.h"

namespace {

constexpr int kFirstX11TcpPort = 6000;

// A listening socket that stands for a display server; closed with the object.
class Listener {
 public:
  static Listener unixSocket(const std::string& path) {
    Listener listener(socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    listener.listenOn(reinterpret_cast<sockaddr*>(&address), sizeof(address));
    return listener;
  }
  static Listener loopbackTcp() {
    Listener listener(socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    listener.listenOn(reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(listener.fd_, reinterpret_cast<sockaddr*>(&address), &length);
    listener.port_ = ntohs(address.sin_port);
    return listener;
  }
  Listener(Listener&& other) noexcept : fd_(other.fd_), port_(other.port_) { other.fd_ = -1; }
  ~Listener() {
    if (fd_ >= 0) close(fd_);
  }
  int port() const { return port_; }

 private:
  explicit Listener(int fd) : fd_(fd) {}
  void listenOn(sockaddr* address, socklen_t length) {
    ASSERT_EQ(bind(fd_, address, length), 0);
    ASSERT_EQ(listen(fd_, 4), 0);
  }
  int fd_;
  int port_ = 0;
};

using Environment = std::map<std::string, std::optional<std::string>>;

Environment noDisplay() {
  return {{"DISPLAY", std::nullopt},
          {"WAYLAND_DISPLAY", std::nullopt},
          {"QT_QPA_PLATFORM", std::nullopt},
          {"XDG_RUNTIME_DIR", std::nullopt}};
}

Environment noDisplayBut(const std::string& name, const std::string& value) {
  Environment environment = noDisplay();
  environment[name] = value;
  return environment;
}

bool reachableWith(const Environment& environment) {
  ScopedEnvironment scoped(environment);
  return platform::displayReachable();
}

TEST(DisplayReachable, NothingConfiguredIsUnreachable) { EXPECT_FALSE(reachableWith(noDisplay())); }

TEST(DisplayReachable, OffscreenPlatformNeedsNoServer) {
  EXPECT_TRUE(reachableWith(noDisplayBut("QT_QPA_PLATFORM", "offscreen")));
}

TEST(DisplayReachable, DesktopPlatformStillNeedsAServer) {
  EXPECT_FALSE(reachableWith(noDisplayBut("QT_QPA_PLATFORM", "xcb")));
}

TEST(DisplayReachable, WaylandSocketThatAccepts) {
  TemporaryDirectory folder;
  const std::string path = (folder.path() / "wayland-test").string();
  EXPECT_FALSE(reachableWith(noDisplayBut("WAYLAND_DISPLAY", path)));
  const Listener server = Listener::unixSocket(path);
  EXPECT_TRUE(reachableWith(noDisplayBut("WAYLAND_DISPLAY", path)));
}

TEST(DisplayReachable, WaylandNameIsLookedUpInTheRuntimeFolder) {
  TemporaryDirectory folder;
  const Listener server = Listener::unixSocket((folder.path() / "wayland-7").string());
  Environment environment = noDisplayBut("WAYLAND_DISPLAY", "wayland-7");
  EXPECT_FALSE(reachableWith(environment));
  environment["XDG_RUNTIME_DIR"] = folder.path().string();
  EXPECT_TRUE(reachableWith(environment));
}

TEST(DisplayReachable, X11DisplayOverTcp) {
  const Listener server = Listener::loopbackTcp();
  ASSERT_GT(server.port(), kFirstX11TcpPort);
  const std::string display = "127.0.0.1:" + std::to_string(server.port() - kFirstX11TcpPort);
  EXPECT_TRUE(reachableWith(noDisplayBut("DISPLAY", display + ".0")));
}

TEST(DisplayReachable, X11DisplayThatNobodyServes) {
  for (const char* display : {":65000", "127.0.0.1:59000", "127.0.0.1:60000", "remote:99999999999",
                              "nonsense", ":", ":x"}) {
    SCOPED_TRACE(display);
    EXPECT_FALSE(reachableWith(noDisplayBut("DISPLAY", display)));
  }
}

}  // namespace
