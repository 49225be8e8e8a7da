#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::linuxwmi {

struct DrmConnector {
  std::string name;  // "card0-HDMI-A-1"
  bool connected = false;
  bool hasEdid = false;
};

// The connectors of the graphics cards under <sysRoot>/class/drm, in name order.
std::vector<DrmConnector> readDrmConnectors(const std::filesystem::path& sysRoot);

// The console framebuffer's mode, with the bus device it draws on.
struct FramebufferMode {
  std::optional<std::filesystem::path> devicePlace;
  unsigned width = 0;
  unsigned height = 0;
  unsigned bitsPerPixel = 0;
};
std::optional<FramebufferMode> readFramebufferMode(const std::filesystem::path& sysRoot);

}  // namespace platform::linuxwmi
