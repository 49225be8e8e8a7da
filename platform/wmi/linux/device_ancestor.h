#pragma once

#include <filesystem>
#include <vector>

namespace platform::linuxwmi {

// Whether `place` (a path under /sys) is `devicePlace` or lies below it.
bool liesWithin(const std::filesystem::path& place, const std::filesystem::path& devicePlace);

// The innermost of `devices` (bus devices with a `place` under /sys) that `place` lies in or
// below; nullptr when none.
template <typename Device>
const Device* findAncestor(const std::vector<Device>& devices, const std::filesystem::path& place) {
  const Device* best = nullptr;
  for (const auto& device : devices) {
    if (!liesWithin(place, device.place)) continue;
    if (!best || device.place.string().size() > best->place.string().size()) best = &device;
  }
  return best;
}

}  // namespace platform::linuxwmi
