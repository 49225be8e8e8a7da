#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::linuxwmi {

struct DiskPartition {
  std::string devNumber;  // "259:2"
  std::uint64_t startSector = 0;
  std::uint64_t sizeSectors = 0;
  std::optional<std::string> fileSystemUuid;  // udev's ID_FS_UUID
};

struct DiskDrive {
  std::string name;       // "nvme0n1"
  std::string devNumber;  // "259:0"
  std::uint64_t sizeSectors = 0;
  bool removable = false;
  bool onUsb = false;
  std::string interfaceType;  // "IDE", "SCSI", "USB", "1394"
  std::optional<std::string> model;
  std::optional<std::string> serial;
  std::optional<std::string> fileSystemUuid;  // of a disk formatted without partitions
  std::vector<DiskPartition> partitions;      // as Windows lists them: by start sector, no MSR
};

// The physical disks under <sysRoot>/block in the order Windows numbers them here (SATA and
// SCSI, then NVMe, virtio, Xen, memory cards), without loop, RAM, device-mapper, RAID, optical
// and floppy devices. Models and serials that sysfs lacks come from udev under <runRoot>.
std::vector<DiskDrive> readDiskDrives(const std::filesystem::path& sysRoot,
                                      const std::filesystem::path& runRoot);

}  // namespace platform::linuxwmi
