/*
 * Turns the machine's drives into the partition list and ids that the disk classes share,
 * numbering disks and partitions from 0 by their position. Device numbers are the key throughout:
 * they tie a mount or a volume's backing device to a partition or a whole disk.
 */
#include "platform/wmi/linux/disk_layout.h"

#include <algorithm>

namespace platform::linuxwmi {

std::string ListedPartition::deviceId() const {
  return "Disk #" + std::to_string(diskIndex) + ", Partition #" + std::to_string(index);
}

std::string driveDeviceId(std::size_t diskIndex) {
  return "\\\\.\\PHYSICALDRIVE" + std::to_string(diskIndex);
}

std::vector<ListedPartition> listedPartitions(const LinuxMachine& machine) {
  std::vector<ListedPartition> listed;
  const auto& disks = machine.diskDrives();
  const auto& mounts = machine.mounts();
  const auto& volumes = machine.volumes();
  for (std::size_t d = 0; d < disks.size(); ++d) {
    const DiskDrive& disk = disks[d];
    for (std::size_t p = 0; p < disk.partitions.size(); ++p) {
      const DiskPartition& partition = disk.partitions[p];
      listed.push_back({d, p, partition.devNumber, partition.startSector, partition.sizeSectors});
    }
    const bool mountedWhole = std::any_of(mounts.begin(), mounts.end(), [&](const MountEntry& m) {
      return m.devNumber == disk.devNumber;
    });
    // Needed besides the mount test because a mount of a mapped or RAID device carries that
    // device's number, not the disk's.
    const bool beneathVolume = std::any_of(volumes.begin(), volumes.end(), [&](const auto& v) {
      const auto& devices = v.backing.devices;
      return std::find(devices.begin(), devices.end(), disk.devNumber) != devices.end();
    });
    // A disk that has partitions never gets this extra entry, and a blank disk that nothing uses
    // gets no entry at all.
    if (disk.partitions.empty() && (mountedWhole || beneathVolume)) {
      listed.push_back({d, 0, disk.devNumber, 0, disk.sizeSectors});
    }
  }
  return listed;
}

// The result points into the machine's drive list and must not outlive it; an unknown device
// number gives null.
const DiskDrive* diskOfDevice(const LinuxMachine& machine, const std::string& devNumber) {
  for (const DiskDrive& disk : machine.diskDrives()) {
    if (disk.devNumber == devNumber) return &disk;
    for (const DiskPartition& partition : disk.partitions) {
      if (partition.devNumber == devNumber) return &disk;
    }
  }
  return nullptr;
}

}  // namespace platform::linuxwmi
