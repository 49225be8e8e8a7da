/*
 * Lists every entry of listedPartitions as a Win32_DiskPartition instance, including the entry
 * that stands for a whole unpartitioned disk.
 */
#include "platform/wmi/linux/disk_layout.h"
#include "platform/wmi/linux/instance_values.h"
#include "platform/wmi/linux/linux_classes.h"

namespace platform::linuxwmi {

namespace {

std::vector<WmiInstance> instances(const LinuxMachine& machine) {
  std::vector<WmiInstance> result;
  for (const ListedPartition& partition : listedPartitions(machine)) {
    WmiInstance instance;
    // The association classes put this same text into their object paths, so both must keep taking
    // it from deviceId().
    setText(instance, "DeviceID", partition.deviceId());
    setInteger(instance, "DiskIndex", CIM_UINT32, static_cast<std::int64_t>(partition.diskIndex));
    setInteger(instance, "Index", CIM_UINT32, static_cast<std::int64_t>(partition.index));
    // Sectors count 512 bytes here, so a partition starting at sector 2048 has StartingOffset
    // 1048576. Unlike the drive's Size, these values are not rounded to cylinders.
    setUint64(instance, "Size", partition.sizeSectors * 512);
    setUint64(instance, "StartingOffset", partition.startSector * 512);
    result.push_back(std::move(instance));
  }
  return result;
}

}  // namespace

LinuxClass diskPartitionClass() {
  return {classDefinition("Win32_DiskPartition", {{"DeviceID", CIM_STRING},
                                                  {"DiskIndex", CIM_UINT32},
                                                  {"Index", CIM_UINT32},
                                                  {"Size", CIM_UINT64},
                                                  {"StartingOffset", CIM_UINT64}}),
          &instances};
}

}  // namespace platform::linuxwmi
