/*
 * Reads the display connectors and the console framebuffer mode from sysfs. A missing attribute
 * only leaves a connector's flag false, whereas a missing size or depth drops the whole
 * framebuffer mode.
 */
#include "platform/wmi/linux/drm_outputs.h"

#include <cstdio>

#include "platform/regular_file.h"
#include "platform/wmi/linux/sysfs_reader.h"

namespace platform::linuxwmi {

namespace fs = std::filesystem;

std::vector<DrmConnector> readDrmConnectors(const fs::path& sysRoot) {
  std::vector<DrmConnector> connectors;
  const fs::path folder = sysRoot / "class/drm";
  for (const auto& name : listDirectory(folder)) {
    const auto dash = name.find('-');
    // "card0-HDMI-A-1" passes; the card's own folder "card0" has no dash, and "renderD128" has
    // another prefix.
    if (!name.starts_with("card") || dash == std::string::npos) continue;
    DrmConnector connector;
    connector.name = name;
    connector.connected = readAttribute(folder / name / "status") == "connected";
    const auto edid = readRegularFile(folder / name / "edid");
    // The edid file can exist without content, so being readable is not enough.
    connector.hasEdid = edid && !edid->empty();
    connectors.push_back(std::move(connector));
  }
  return connectors;
}

std::optional<FramebufferMode> readFramebufferMode(const fs::path& sysRoot) {
  const fs::path folder = sysRoot / "class/graphics/fb0";
  const auto size = readAttribute(folder / "virtual_size");
  const auto bits = readDecimal(folder / "bits_per_pixel");
  FramebufferMode mode;
  // The null tests come first so that size is dereferenced only when present. "1920,1080" fills
  // both numbers; text with just one is rejected.
  if (!size || !bits || std::sscanf(size->c_str(), "%u,%u", &mode.width, &mode.height) != 2) {
    return std::nullopt;
  }
  mode.bitsPerPixel = static_cast<unsigned>(*bits);
  // An unresolved device leaves devicePlace empty but still returns the mode.
  mode.devicePlace = resolveUnder(sysRoot, folder / "device");
  return mode;
}

}  // namespace platform::linuxwmi
