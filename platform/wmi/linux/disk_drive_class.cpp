/*
 * Builds one Win32_DiskDrive instance per drive of the machine. The drive's position in
 * diskDrives() serves as Index, as the number in DeviceID and as the key for counting its
 * partitions, so reordering that list renames the drives.
 */
#include "platform/wmi/linux/disk_layout.h"
#include "platform/wmi/linux/instance_values.h"
#include "platform/wmi/linux/linux_classes.h"

namespace platform::linuxwmi {

namespace {

// Windows reports whole cylinders of 255 heads and 63 sectors of 512 bytes.
constexpr std::uint64_t kCylinderBytes = 255ull * 63 * 512;

std::vector<WmiInstance> instances(const LinuxMachine& machine) {
  std::vector<WmiInstance> result;
  const auto& disks = machine.diskDrives();
  // Fetched once before the loop, since the list covers all drives and each drive then counts its
  // own entries.
  const auto partitions = listedPartitions(machine);
  for (std::size_t i = 0; i < disks.size(); ++i) {
    const DiskDrive& disk = disks[i];
    const std::uint64_t bytes = disk.sizeSectors * 512;
    WmiInstance instance;
    setText(instance, "DeviceID", driveDeviceId(i));
    setInteger(instance, "Index", CIM_UINT32, static_cast<std::int64_t>(i));
    setText(instance, "InterfaceType", disk.interfaceType);
    setText(instance, "Model", disk.model);
    setText(instance, "Caption", disk.model);
    setText(instance, "SerialNumber", disk.serial);
    // Integer division drops the last incomplete cylinder: 1953525168 sectors are 1000204886016
    // bytes, or 121601 whole cylinders of 8225280 bytes, so Size is 1000202273280. A disk smaller
    // than one cylinder gives 0.
    setUint64(instance, "Size", bytes / kCylinderBytes * kCylinderBytes);
    // Removable is tested first, so a USB drive with removable media reports "Removable Media" and
    // not the external text.
    setText(instance, "MediaType",
            disk.removable ? "Removable Media"
            : disk.onUsb   ? "External hard disk media"
                           : "Fixed hard disk media");
    // Counts listed entries, not disk.partitions, so an unpartitioned disk that is mounted whole
    // reports 1.
    setInteger(instance, "Partitions", CIM_UINT32,
               std::count_if(partitions.begin(), partitions.end(),
                             [&](const ListedPartition& p) { return p.diskIndex == i; }));
    result.push_back(std::move(instance));
  }
  return result;
}

}  // namespace

LinuxClass diskDriveClass() {
  return {classDefinition("Win32_DiskDrive", {{"Caption", CIM_STRING},
                                              {"DeviceID", CIM_STRING},
                                              {"Index", CIM_UINT32},
                                              {"InterfaceType", CIM_STRING},
                                              {"MediaType", CIM_STRING},
                                              {"Model", CIM_STRING},
                                              {"Partitions", CIM_UINT32},
                                              {"SerialNumber", CIM_STRING},
                                              {"Size", CIM_UINT64}}),
          &instances};
}

}  // namespace platform::linuxwmi
