#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/socket_connection.h"

namespace platform {

// What decides where the window library's toolkit (Qt) would put its window.
struct ToolkitEnvironment {
  std::optional<std::string> platforms;         // QT_QPA_PLATFORM: "name[:options]" list, ";"
  std::optional<std::string> x11Display;        // DISPLAY
  std::optional<std::string> waylandDisplay;    // WAYLAND_DISPLAY
  bool waylandSession = false;                  // XDG_SESSION_TYPE is "wayland"
  std::optional<std::string> runtimeDirectory;  // XDG_RUNTIME_DIR
  std::filesystem::path x11AuthorityFile;       // XAUTHORITY, else ~/.Xauthority
  // Where Qt looks for its platform plugins, in its order.
  std::vector<std::filesystem::path> pluginFolders;
};

// The environment of this process.
ToolkitEnvironment currentToolkitEnvironment();

// True when the toolkit would start in `environment` instead of ending the process: it tries
// the platforms in turn, so one must start before a platform that would fail fatally comes up.
// A platform starts when its plugin is installed and, for the desktop platforms (X11,
// Wayland), its display accepts this client in time: within a quarter of a second, and before
// the deadline. Platforms that need a GPU or other hardware this cannot vouch for count as
// fatal.
bool windowToolkitCanStart(const ToolkitEnvironment& environment, Deadline deadline);

// The same for this process, decided within half a second.
bool windowToolkitCanStart();

}  // namespace platform
