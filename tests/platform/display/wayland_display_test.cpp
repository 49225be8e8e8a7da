#include "platform/display/wayland_display.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/display/fake_display_server.h"
#include "tests/support/temporary_directory.h"

namespace {

constexpr std::chrono::milliseconds kPatience{300};

std::string words(std::initializer_list<std::uint32_t> values) {
  std::string message;
  for (const std::uint32_t value : values) {
    char bytes[sizeof(value)];
    std::memcpy(bytes, &value, sizeof(value));
    message.append(bytes, sizeof(bytes));
  }
  return message;
}

// The callback's "done" event, and the display's "error" event.
const std::string kDone = words({2, 12u << 16 | 0, 7});
const std::string kError = words({1, 24u << 16 | 0, 1, 3, 0, 0});

bool answers(const std::string& display, const std::optional<std::string>& runtimeDirectory) {
  return platform::waylandDisplayAnswers(display, runtimeDirectory,
                                         std::chrono::steady_clock::now() + kPatience);
}

TEST(WaylandDisplay, OnlyACompletedRoundTripCounts) {
  struct Case {
    const char* name;
    FakeDisplayServer::Answer answer;
    bool answered;
  };
  const Case cases[] = {
      {"compositor completes the round trip", kDone, true},
      {"compositor reports an error", kError, false},
      {"compositor never answers", "", false},
      {"compositor hangs up", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory folder;
    const std::string socket = (folder.path() / "wayland-1").string();
    const auto server = FakeDisplayServer::onUnixSocket(socket, false, c.answer);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(answers(socket, std::nullopt), c.answered);
    if (c.answer) {
      EXPECT_EQ(server->requests(), std::vector<std::string>{words({1, 12u << 16 | 0, 2})});
    }
  }
}

TEST(WaylandDisplay, SocketNameIsLookedUpInTheRuntimeFolder) {
  TemporaryDirectory folder;
  const auto server =
      FakeDisplayServer::onUnixSocket((folder.path() / "wayland-7").string(), false, kDone);
  ASSERT_NE(server, nullptr);
  EXPECT_TRUE(answers("wayland-7", folder.path().string()));
  EXPECT_FALSE(answers("wayland-7", std::nullopt));
  EXPECT_FALSE(answers("wayland-8", folder.path().string()));
  EXPECT_FALSE(answers("", folder.path().string()));
}

}  // namespace
