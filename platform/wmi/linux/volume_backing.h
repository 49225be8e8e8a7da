#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::linuxwmi {

struct MountEntry;

// Where a mounted filesystem lives: the partitions or whole disks beneath any device-mapper
// (LVM, dm-crypt), md RAID or btrfs layers, as device numbers ("259:3").
struct VolumeBacking {
  std::vector<std::string> devices;
  std::optional<std::string> fileSystemUuid;  // when sysfs names it (btrfs)
};

// Follows the mount's device, or for btrfs the devices of the filesystem named by the mount
// source, down through every "slaves" folder under <sysRoot>. A device that /sys does not
// describe stands for itself.
VolumeBacking readVolumeBacking(const std::filesystem::path& sysRoot, const MountEntry& mount);

}  // namespace platform::linuxwmi
