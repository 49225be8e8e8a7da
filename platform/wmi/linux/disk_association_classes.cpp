/*
 * Produces the two association classes that tie drives, partitions and lettered volumes together,
 * one instance per link. Both queries start from listedPartitions, so their links cover the same
 * partitions, in the same numbering, as Win32_DiskPartition. The ends are object paths built from
 * deviceId() and driveDeviceId(), the functions that also fill DeviceID in the partition and drive
 * classes; a path built another way would no longer match its target.
 */
#include <algorithm>

#include "platform/wmi/linux/disk_layout.h"
#include "platform/wmi/linux/instance_values.h"
#include "platform/wmi/linux/linux_classes.h"

namespace platform::linuxwmi {

namespace {

std::vector<WmiInstance> logicalDiskLinks(const LinuxMachine& machine) {
  const auto partitions = listedPartitions(machine);
  const std::string server = machine.computerName();
  std::vector<WmiInstance> result;
  for (const LetteredVolume& volume : machine.volumes()) {
    for (const ListedPartition& partition : partitions) {
      // A volume on several disks (RAID, a volume group, a multi-device btrfs) is linked to
      // each of its partitions, in disk order, as Windows links a spanned or mirrored volume.
      const auto& devices = volume.backing.devices;
      // Volume and partition are matched by device number alone. A volume backed by 8:1 and 8:17
      // yields two instances with the same Dependent, while one whose devices are not listed
      // yields none.
      if (std::find(devices.begin(), devices.end(), partition.devNumber) == devices.end()) continue;
      WmiInstance instance;
      setReference(instance, "Antecedent",
                   objectPath(server, "Win32_DiskPartition", partition.deviceId()));
      setReference(instance, "Dependent", objectPath(server, "Win32_LogicalDisk", volume.letter));
      result.push_back(std::move(instance));
    }
  }
  return result;
}

std::vector<WmiInstance> driveLinks(const LinuxMachine& machine) {
  const std::string server = machine.computerName();
  std::vector<WmiInstance> result;
  // Each listed partition gives one link, so a drive with no listed partition has no instance
  // here.
  for (const ListedPartition& partition : listedPartitions(machine)) {
    WmiInstance instance;
    setReference(instance, "Antecedent",
                 objectPath(server, "Win32_DiskDrive", driveDeviceId(partition.diskIndex)));
    setReference(instance, "Dependent",
                 objectPath(server, "Win32_DiskPartition", partition.deviceId()));
    result.push_back(std::move(instance));
  }
  return result;
}

}  // namespace

LinuxClass logicalDiskToPartitionClass() {
  return {classDefinition("Win32_LogicalDiskToPartition",
                          {{"Antecedent", CIM_REFERENCE}, {"Dependent", CIM_REFERENCE}}),
          &logicalDiskLinks};
}

LinuxClass diskDriveToDiskPartitionClass() {
  return {classDefinition("Win32_DiskDriveToDiskPartition",
                          {{"Antecedent", CIM_REFERENCE}, {"Dependent", CIM_REFERENCE}}),
          &driveLinks};
}

}  // namespace platform::linuxwmi
