// The bus of each drive letter, found by the disk mapping through the Linux provider's links on
// machines whose filesystems sit on LVM, LUKS, btrfs and md RAID.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include "inspection/disk_interface_mapping.h"
#include "inspection/system_information_via_wmi.h"
#include "platform/wmi/linux/linux_wmi_provider.h"
#include "platform/wmi/wmi_provider_registry.h"
#include "tests/platform/linux/disk_stack_machines.h"

namespace {

// "<letter> <InterfaceType>" per logical disk, "-" for a disk without one.
std::vector<std::string> interfaceTypes(void (*build)(const FakeMachineTree&)) {
  FakeMachineTree tree;
  build(tree);
  const ScopedWmiProvider provider(
      std::make_shared<platform::linuxwmi::LinuxWmiProvider>(towerMachine(tree)));
  const auto collector = makeWmiCollector(
      "Disk_Information", "Drive", "Win32_LogicalDisk",
      boost::make_shared<std::vector<std::string>>(std::vector<std::string>{"DeviceID"}),
      &addDiskInterfaceTypes);
  EXPECT_TRUE(collector->collect());
  std::vector<std::string> types;
  for (const auto& instance : *collector->results()) {
    const auto found = instance->find("InterfaceType");
    types.push_back(instance->at("DeviceID").value + " " +
                    (found == instance->end() ? "-" : found->second.value));
  }
  return types;
}

TEST(DiskStackInspection, EachLetterCarriesTheBusOfTheDiskBeneathIt) {
  const struct Case {
    const char* name;
    void (*build)(const FakeMachineTree&);
    std::vector<std::string> expected;
  } cases[] = {
      {"LVM on NVMe, and a group on a whole SATA disk",
       &buildLvmOnNvme,
       {"C: SCSI", "D: SCSI", "E: SCSI", "F: IDE"}},
      {"LVM inside LUKS and plain LUKS on SATA", &buildLuksOnSata, {"C: IDE", "D: IDE", "E: IDE"}},
      // The second filesystem spans a SATA and an NVMe disk: the first disk gives the bus.
      {"btrfs with two subvolume mounts and a second filesystem",
       &buildBtrfsSubvolumes,
       {"C: IDE", "D: IDE", "E: IDE"}},
      {"md RAID1 over two SATA disks", &buildRaid1OnSata, {"C: IDE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(interfaceTypes(c.build), c.expected);
  }
}

}  // namespace
