#include "platform/wmi/linux/volume_backing.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "platform/wmi/linux/mounts.h"
#include "platform/wmi/linux/sysfs_reader.h"

namespace platform::linuxwmi {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDevices = "/dev/";
constexpr std::string_view kMappedDevices = "/dev/mapper/";

// The kernel name of the block device a mount source names: "/dev/sda2" gives "sda2", a
// device-mapper name ("/dev/mapper/vg-root") the "dm-N" that carries it.
std::optional<std::string> kernelName(const fs::path& sysRoot, const std::string& source) {
  if (source.starts_with(kMappedDevices)) {
    const std::string mapped = source.substr(kMappedDevices.size());
    for (const auto& name : listDirectory(sysRoot / "class/block")) {
      if (readAttribute(sysRoot / "class/block" / name / "dm/name") == mapped) return name;
    }
    return std::nullopt;
  }
  if (source.starts_with(kDevices)) return source.substr(kDevices.size());
  return std::nullopt;
}

// The folders of the devices of the btrfs filesystem that has the device `name`; the
// filesystem's folder is named by its UUID.
std::vector<fs::path> btrfsDevices(const fs::path& sysRoot, const std::string& name,
                                   VolumeBacking& backing) {
  const fs::path filesystems = sysRoot / "fs/btrfs";
  for (const auto& uuid : listDirectory(filesystems)) {
    const auto members = listDirectory(filesystems / uuid / "devices");
    if (std::find(members.begin(), members.end(), name) == members.end()) continue;
    backing.fileSystemUuid = uuid;
    std::vector<fs::path> folders;
    for (const auto& member : members) folders.push_back(filesystems / uuid / "devices" / member);
    return folders;
  }
  return {};
}

// Adds the devices at the bottom of the stack that starts at a block device's folder. Each
// device is visited once, so a member shared by two branches is listed once.
void addBottomDevices(const fs::path& folder, std::vector<std::string>& devices,
                      std::set<std::string>& visited) {
  const auto devNumber = readAttribute(folder / "dev");
  if (!devNumber || !visited.insert(*devNumber).second) return;
  const auto lower = listDirectory(folder / "slaves");
  if (lower.empty()) {
    devices.push_back(*devNumber);
    return;
  }
  for (const auto& name : lower) addBottomDevices(folder / "slaves" / name, devices, visited);
}

}  // namespace

VolumeBacking readVolumeBacking(const fs::path& sysRoot, const MountEntry& mount) {
  VolumeBacking backing;
  std::vector<fs::path> tops;
  if (mount.fileSystemType == "btrfs") {
    // A btrfs mount carries an anonymous device number; its source names one of its devices.
    if (const auto name = kernelName(sysRoot, mount.source)) {
      tops = btrfsDevices(sysRoot, *name, backing);
    }
  } else {
    tops.push_back(sysRoot / "dev/block" / mount.devNumber);
  }
  std::set<std::string> visited;
  for (const auto& top : tops) addBottomDevices(top, backing.devices, visited);
  if (backing.devices.empty()) backing.devices.push_back(mount.devNumber);
  return backing;
}

}  // namespace platform::linuxwmi
