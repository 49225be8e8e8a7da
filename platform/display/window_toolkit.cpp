#include "platform/display/window_toolkit.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/display/wayland_display.h"
#include "platform/display/x11_display.h"

namespace platform {
namespace {

// Long enough for a display behind a slow remote link to answer, short enough that trying two
// silent ones stays well under a second.
constexpr std::chrono::milliseconds kTimePerDisplay{250};
constexpr std::chrono::milliseconds kDecisionTime{2 * kTimePerDisplay};
constexpr char kDefaultWaylandDisplay[] = "wayland-0";
constexpr char kDefaultFramebuffer[] = "/dev/fb0";

enum class Outcome {
  Starts,
  Skipped,  // the toolkit goes on to the next platform
  Fatal,    // the toolkit would end the process, or show nothing
};

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Qt's own platform plugins are named after their key, except the generic Wayland one.
bool pluginInstalled(const std::string& key, const ToolkitEnvironment& environment) {
  const std::string file = key == "wayland" ? "libqwayland-generic.so" : "libq" + key + ".so";
  return std::any_of(environment.pluginFolders.begin(), environment.pluginFolders.end(),
                     [&file](const std::filesystem::path& folder) {
                       std::error_code error;
                       return std::filesystem::is_regular_file(folder / file, error);
                     });
}

// The framebuffer platform opens "fb=<device>" from its options, else the first framebuffer.
bool framebufferOpens(const std::vector<std::string>& options) {
  std::string device = kDefaultFramebuffer;
  for (const std::string& option : options) {
    if (option.starts_with("fb=")) device = option.substr(3);
  }
  const int fd = open(device.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

Outcome tryPlatform(const std::string& entry, const ToolkitEnvironment& environment,
                    Deadline overallDeadline) {
  // A display that does not answer must leave time for the next one.
  const Deadline deadline =
      std::min(overallDeadline, std::chrono::steady_clock::now() + kTimePerDisplay);
  std::vector<std::string> options = split(entry, ':');
  const std::string key = options.empty() ? std::string() : lowerCase(options.front());
  if (key.empty() || !pluginInstalled(key, environment)) return Outcome::Skipped;
  if (key == "offscreen" || key == "minimal" || key == "vnc") return Outcome::Starts;
  if (key == "xcb") {
    return environment.x11Display && x11DisplayAcceptsClient(*environment.x11Display,
                                                             environment.x11AuthorityFile, deadline)
               ? Outcome::Starts
               : Outcome::Skipped;
  }
  if (key.starts_with("wayland")) {
    return waylandDisplayAnswers(environment.waylandDisplay.value_or(kDefaultWaylandDisplay),
                                 environment.runtimeDirectory, deadline)
               ? Outcome::Starts
               : Outcome::Skipped;
  }
  if (key == "linuxfb") return framebufferOpens(options) ? Outcome::Starts : Outcome::Fatal;
  return Outcome::Fatal;
}

// Without a choice the toolkit tries Wayland first in a Wayland session, then X11.
std::vector<std::string> platformsToTry(const ToolkitEnvironment& environment) {
  if (environment.platforms) return split(*environment.platforms, ';');
  if (environment.waylandDisplay || environment.waylandSession) return {"wayland", "xcb"};
  return {"xcb"};
}

}  // namespace

ToolkitEnvironment currentToolkitEnvironment() {
  ToolkitEnvironment environment;
  environment.platforms = variable("QT_QPA_PLATFORM");
  environment.x11Display = variable("DISPLAY");
  environment.waylandDisplay = variable("WAYLAND_DISPLAY");
  environment.waylandSession = variable("XDG_SESSION_TYPE") == "wayland";
  environment.runtimeDirectory = variable("XDG_RUNTIME_DIR");
  // Like the X client library, a set XAUTHORITY wins even when it is empty.
  if (const char* authority = std::getenv("XAUTHORITY")) {
    environment.x11AuthorityFile = authority;
  } else if (const auto home = variable("HOME")) {
    environment.x11AuthorityFile = std::filesystem::path(*home) / ".Xauthority";
  }
  if (const auto folder = variable("QT_QPA_PLATFORM_PLUGIN_PATH")) {
    environment.pluginFolders.emplace_back(*folder);
  }
  if (const auto folders = variable("QT_PLUGIN_PATH")) {
    for (const std::string& folder : split(*folders, ':')) {
      if (!folder.empty())
        environment.pluginFolders.push_back(std::filesystem::path(folder) / "platforms");
    }
  }
  environment.pluginFolders.push_back(std::filesystem::path(RVB_QT_PLUGIN_FOLDER) / "platforms");
  return environment;
}

bool windowToolkitCanStart(const ToolkitEnvironment& environment, Deadline deadline) {
  for (const std::string& entry : platformsToTry(environment)) {
    switch (tryPlatform(entry, environment, deadline)) {
      case Outcome::Starts:
        return true;
      case Outcome::Fatal:
        return false;
      case Outcome::Skipped:
        break;
    }
  }
  return false;
}

bool windowToolkitCanStart() {
  return windowToolkitCanStart(currentToolkitEnvironment(),
                               std::chrono::steady_clock::now() + kDecisionTime);
}

}  // namespace platform
