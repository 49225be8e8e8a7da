#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/wmi/linux/volume_backing.h"

namespace platform::linuxwmi {

struct MountEntry {
  std::string devNumber;  // "259:2"
  std::string mountPoint;
  std::string fileSystemType;
  std::string source;
};

// The mounts of <procRoot>/self/mountinfo in mount order, escapes in paths undone.
std::vector<MountEntry> readMounts(const std::filesystem::path& procRoot);

struct SpaceFigures {
  std::uint64_t sizeBytes = 0;
  std::uint64_t freeBytes = 0;  // free for an unprivileged caller
};
// Asks the system for the space of the filesystem mounted at a point; nullopt when it cannot.
using SpaceQuery = std::function<std::optional<SpaceFigures>(const std::string& mountPoint)>;

// statvfs of the live system.
std::optional<SpaceFigures> querySpace(const std::string& mountPoint);

// A mounted filesystem that Windows would show as a drive letter.
struct LetteredVolume {
  std::string letter;  // "C:"
  MountEntry mount;
  bool network = false;
  VolumeBacking backing;  // read from /sys by the machine; empty for a network share
};

// The disk filesystems and network shares worth a letter: the root filesystem is C:, then
// D:, E: ... in mount order. Pseudo filesystems, RAM filesystems, snap images and further
// mounts of a filesystem already lettered (bind mounts, other btrfs subvolumes) are left out.
std::vector<LetteredVolume> assignDriveLetters(const std::vector<MountEntry>& mounts);

}  // namespace platform::linuxwmi
