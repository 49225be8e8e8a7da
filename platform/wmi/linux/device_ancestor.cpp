/*
 * Compares paths by whole components, so "usb10" does not count as lying within "usb1".
 */
#include "platform/wmi/linux/device_ancestor.h"

namespace platform::linuxwmi {

bool liesWithin(const std::filesystem::path& place, const std::filesystem::path& devicePlace) {
  const auto relative = place.lexically_relative(devicePlace);
  // Equal paths give ".", which passes.
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace platform::linuxwmi
