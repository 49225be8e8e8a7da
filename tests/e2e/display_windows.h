#pragma once

#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/xvfb_display.h"
#include "tests/support/run_program.h"

// A window on the display: its id and its place on the screen.
struct WindowPlace {
  std::string id;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  double centreX() const { return x + width / 2.0; }
  double centreY() const { return y + height / 2.0; }
};

// The windows of a test's own display, seen and worked through xdotool as a user would.
class DisplayWindows {
 public:
  explicit DisplayWindows(const XvfbDisplay& display) : display_(display) {}

  // xdotool with `arguments` on the display; a call that takes over a minute is ended.
  ProgramResult xdotool(std::vector<std::string> arguments) const;

  // The visible windows titled exactly `title`.
  std::vector<WindowPlace> visible(const std::string& title) const;

  // Waits for a visible window with exactly this title that `wanted` picks; nullopt when none
  // shows within a minute.
  template <typename Predicate>
  std::optional<WindowPlace> waitFor(const std::string& title, Predicate wanted) const {
    constexpr int kAttempts = 600;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      for (const WindowPlace& window : visible(title)) {
        if (wanted(window)) return window;
      }
      usleep(100'000);
    }
    return std::nullopt;
  }

  // Presses Return in the window, which dismisses a message box.
  void pressReturn(const WindowPlace& window) const;

 private:
  const XvfbDisplay& display_;
};
