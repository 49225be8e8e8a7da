#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/wmi/linux/linux_machine.h"

namespace platform::linuxwmi {

// A partition as Windows lists it: "Disk #0, Partition #1".
struct ListedPartition {
  std::size_t diskIndex = 0;
  std::size_t index = 0;
  std::string devNumber;
  std::uint64_t startSector = 0;
  std::uint64_t sizeSectors = 0;

  std::string deviceId() const;
};

// The partitions of every disk in Windows' numbering. A disk formatted without a partition
// table and mounted whole, or holding a lettered volume beneath a mapped or RAID device,
// counts as one partition spanning the disk, as Windows shows such media.
std::vector<ListedPartition> listedPartitions(const LinuxMachine& machine);

// The disk drive id: \\.\PHYSICALDRIVE<index>.
std::string driveDeviceId(std::size_t diskIndex);

// The disk that holds the filesystem with that device number (a partition or a whole disk).
const DiskDrive* diskOfDevice(const LinuxMachine& machine, const std::string& devNumber);

}  // namespace platform::linuxwmi
