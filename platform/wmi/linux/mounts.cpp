/*
 * Reads the mount table and picks the mounts that get a drive letter. readMounts turns each usable
 * mountinfo line into a MountEntry, and assignDriveLetters walks those entries in order, giving
 * the root C: and later filesystems the next free letter. Device numbers, or sources for network
 * shares, identify a filesystem already lettered. querySpace stands apart and asks the live system
 * about one mount point.
 */
#include "platform/wmi/linux/mounts.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <array>
#include <set>
#include <sstream>

#include "platform/wmi/linux/sysfs_reader.h"

namespace platform::linuxwmi {

namespace {

// Compared with the whole type name, so a FUSE filesystem needs its subtype, as in "fuse.sshfs".
constexpr std::array<const char*, 6> kNetworkTypes = {"nfs",  "nfs4",       "cifs",
                                                      "smb3", "fuse.sshfs", "9p"};

// mountinfo writes blanks, tabs, newlines and backslashes as \ooo.
std::string unescape(const std::string& field) {
  // Decodes in a single pass: "My\040Disk" becomes "My Disk", since octal 40 is 32, a blank.
  // Decoded characters are not looked at again, so "\134040" gives the text "\040" and not a
  // blank.
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() &&
        std::all_of(field.begin() + i + 1, field.begin() + i + 4,
                    [](char c) { return c >= '0' && c <= '7'; })) {
      text += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

bool isNetwork(const MountEntry& mount) {
  return std::find(kNetworkTypes.begin(), kNetworkTypes.end(), mount.fileSystemType) !=
             kNetworkTypes.end() ||
         mount.fileSystemType == "virtiofs";
}

// Filesystems on a block device have a non-zero major number; pseudo and RAM filesystems
// (proc, sysfs, tmpfs, overlay ...) sit on major 0. So does btrfs, whose mounts show one
// anonymous number per filesystem, shared by all its subvolume mounts.
bool onBlockDevice(const MountEntry& mount) {
  return !mount.devNumber.starts_with("0:") || mount.fileSystemType == "btrfs";
}

}  // namespace

std::vector<MountEntry> readMounts(const std::filesystem::path& procRoot) {
  std::vector<MountEntry> mounts;
  std::istringstream in = textLines(procRoot / "self/mountinfo");
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string id, parent, devNumber, root, mountPoint, field;
    fields >> id >> parent >> devNumber >> root >> mountPoint;
    // A varying number of optional fields precedes the lone "-", so the type cannot be found by
    // position. In "29 1 259:2 / / rw shared:1 - ext4 /dev/sda2 rw" the loop passes "rw" and
    // "shared:1". A line without "-" runs out here, leaves the type empty and is skipped.
    while (fields >> field && field != "-") {
    }
    MountEntry mount;
    fields >> mount.fileSystemType >> mount.source;
    if (mount.fileSystemType.empty()) continue;
    mount.devNumber = devNumber;
    // Unescaping waits until the line is split, because a decoded blank would cut the path in two.
    mount.mountPoint = unescape(mountPoint);
    mount.source = unescape(mount.source);
    mounts.push_back(std::move(mount));
  }
  return mounts;
}

std::optional<SpaceFigures> querySpace(const std::string& mountPoint) {
  struct statvfs figures {};
  if (::statvfs(mountPoint.c_str(), &figures) != 0) return std::nullopt;
  // Block counts are in units of f_frsize. Widening to 64 bits before multiplying matters:
  // 2,000,000 blocks of 4096 bytes are 8,192,000,000 bytes, too many for 32 bits.
  return SpaceFigures{std::uint64_t{figures.f_blocks} * figures.f_frsize,
                      std::uint64_t{figures.f_bavail} * figures.f_frsize};
}

std::vector<LetteredVolume> assignDriveLetters(const std::vector<MountEntry>& mounts) {
  std::vector<LetteredVolume> volumes;
  std::set<std::string> lettered;
  // The last mount on "/" is the one processes see.
  const auto root = std::find_if(mounts.rbegin(), mounts.rend(),
                                 [](const MountEntry& m) { return m.mountPoint == "/"; });
  // The root gets C: whatever its filesystem, even an overlay that onBlockDevice would refuse.
  // Without a root mount C: stays unused and the others still start at D:.
  if (root != mounts.rend()) {
    volumes.push_back({"C:", *root, isNetwork(*root), {}});
    lettered.insert(root->devNumber);
  }
  char letter = 'D';
  // With 8:1 on "/", 8:2 on "/home", 8:2 again on "/srv" and an NFS share, the letters are C: and
  // D:, none for "/srv", and E: for the share. A skipped mount uses up no letter, and after Z: the
  // remaining mounts are dropped.
  for (const auto& mount : mounts) {
    if (letter > 'Z') break;
    if (mount.mountPoint == "/" || mount.mountPoint.starts_with("/snap/")) continue;
    const bool network = isNetwork(mount);
    if (!network && (!onBlockDevice(mount) || lettered.count(mount.devNumber))) continue;
    if (network && lettered.count(mount.source)) continue;
    lettered.insert(network ? mount.source : mount.devNumber);
    volumes.push_back({std::string(1, letter++) + ":", mount, network, {}});
  }
  return volumes;
}

}  // namespace platform::linuxwmi
