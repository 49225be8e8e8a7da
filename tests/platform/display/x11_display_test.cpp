#include "platform/display/x11_display.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/platform/display/fake_display_server.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/x_authority_entry.h"

namespace {

constexpr int kFirstX11TcpPort = 6000;
constexpr std::uint16_t kLocal = 256;
constexpr std::chrono::milliseconds kPatience{300};
// The first bytes of a server's answer to the connection set-up.
const std::string kAccepted("\x01\x00\x0b\x00\x00\x00\x00\x00", 8);
const std::string kRefused("\x00\x1c\x0b\x00\x00\x00\x07\x00", 8);
const std::string kAuthenticate("\x02\x00\x00\x00\x00\x00\x00\x00", 8);

std::string thisHost() {
  char name[256] = {};
  gethostname(name, sizeof(name) - 1);
  return name;
}

std::string loopbackDisplay(const FakeDisplayServer& server) {
  return "127.0.0.1:" + std::to_string(server.port() - kFirstX11TcpPort);
}

bool accepts(const std::string& display, const std::filesystem::path& authorityFile = {}) {
  return platform::x11DisplayAcceptsClient(display, authorityFile,
                                           std::chrono::steady_clock::now() + kPatience);
}

TEST(X11Display, OnlyASuccessfulConnectionSetUpCounts) {
  struct Case {
    const char* name;
    FakeDisplayServer::Answer answer;
    bool accepted;
  };
  const Case cases[] = {
      {"server accepts the client", kAccepted, true},
      {"server refuses the client", kRefused, false},
      {"server asks for more authentication", kAuthenticate, false},
      {"server never answers", "", false},
      {"server hangs up", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto server = FakeDisplayServer::onLoopbackPort(c.answer);
    ASSERT_GT(server->port(), kFirstX11TcpPort);
    EXPECT_EQ(accepts(loopbackDisplay(*server) + ".0"), c.accepted);
  }
}

TEST(X11Display, SetUpCarriesTheCookieOfThisHostsDisplay) {
  const auto server = FakeDisplayServer::onLoopbackPort(kAccepted);
  const std::string display = loopbackDisplay(*server);
  const std::string number = display.substr(display.find(':') + 1);
  const std::string cookie = "0123456789abcdef";
  TemporaryDirectory folder;
  const auto authority = folder.writeFile(
      "Xauthority", xAuthorityEntry(kLocal, "elsewhere", number, kMitMagicCookie, "wrong") +
                        xAuthorityEntry(kLocal, thisHost(), number, kMitMagicCookie, cookie));

  ASSERT_TRUE(accepts(display, authority.string()));
  ASSERT_TRUE(accepts(display, (folder.path() / "absent").string()));

  const std::string header("l\0\x0b\0\0\0", 6);
  const std::string withCookie =
      header + std::string("\x12\0\x10\0\0\0", 6) + kMitMagicCookie + std::string(2, '\0') + cookie;
  const std::string withoutCredentials = header + std::string(6, '\0');
  EXPECT_EQ(server->requests(), (std::vector<std::string>{withCookie, withoutCredentials}));
}

TEST(X11Display, LocalDisplayIsReachedThroughItsSocket) {
  // The abstract socket of a display number nobody uses, so no file is needed.
  std::unique_ptr<FakeDisplayServer> server;
  int number = 60000;
  for (; !server && number < 60100; ++number) {
    if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) continue;
    server = FakeDisplayServer::onUnixSocket("/tmp/.X11-unix/X" + std::to_string(number), true,
                                             kAccepted);
  }
  ASSERT_NE(server, nullptr);
  const std::string name = std::to_string(number - 1);
  for (const std::string& display : {":" + name, ":" + name + ".0", "unix:" + name}) {
    SCOPED_TRACE(display);
    EXPECT_TRUE(accepts(display));
  }
}

TEST(X11Display, NamesThatLeadNowhere) {
  // A port that is bound but never listens refuses every connection.
  const int refusing = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(refusing, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  socklen_t length = sizeof(address);
  getsockname(refusing, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string refusingDisplay =
      "127.0.0.1:" + std::to_string(ntohs(address.sin_port) - kFirstX11TcpPort);

  for (const std::string& display :
       {refusingDisplay, std::string("127.0.0.1:60000"), std::string("remote:99999999999"),
        std::string("nonsense"), std::string(":"), std::string(":x"), std::string("")}) {
    SCOPED_TRACE(display);
    EXPECT_FALSE(accepts(display));
  }
  close(refusing);
}

}  // namespace
