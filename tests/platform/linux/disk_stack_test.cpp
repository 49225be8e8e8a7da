// The Linux provider on disks as Linux installers lay them out: filesystems on LVM, LUKS, md
// RAID and btrfs reach the partitions and disks beneath them.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/wmi/linux/linux_wmi_provider.h"
#include "tests/platform/linux/disk_stack_machines.h"
#include "tests/platform/linux/provider_rows.h"

namespace {

// The literal stands for \\TOWER\root\cimv2: and starts the object paths below; TOWER is
// towerMachine's host name in capitals.
const std::string kServer = "\\\\TOWER\\root\\cimv2:";

// Numbers are compared as text. Size and free space come from the constants that towerMachine
// reports, so changing those needs no change here. The serial is the first eight hex digits of the
// filesystem's UUID in capitals: 9C3E-41F0 gives 9C3E41F0.
Row localDisk(const char* letter, const char* fileSystem, const char* serial) {
  return {{"Caption", letter},
          {"Description", "Local Fixed Disk"},
          {"DeviceID", letter},
          {"DriveType", "3"},
          {"FileSystem", fileSystem},
          {"FreeSpace", std::to_string(kTowerVolumeFree)},
          {"Name", letter},
          {"Size", std::to_string(kTowerVolumeSize)},
          {"VolumeSerialNumber", serial}};
}

// Both numbers count from 0, so nvme0n1p2 on the second disk is (1, 1): Disk #1, Partition #1.
std::string partitionPath(int disk, int index) {
  return kServer + "Win32_DiskPartition.DeviceID=\"Disk #" + std::to_string(disk) +
         ", Partition #" + std::to_string(index) + "\"";
}

// Links from (disk, partition) pairs to the letters beside them.
std::vector<Row> letterLinks(const std::vector<std::pair<int, int>>& partitions,
                             const std::vector<const char*>& letters) {
  // Pairs the lists by position, so partitions needs at least as many entries as letters. A letter
  // is repeated when its volume lies on several partitions.
  std::vector<Row> links;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    links.push_back({{"Antecedent", partitionPath(partitions[i].first, partitions[i].second)},
                     {"Dependent", kServer + "Win32_LogicalDisk.DeviceID=\"" + letters[i] + "\""}});
  }
  return links;
}

std::vector<Row> driveLinks(const std::vector<std::pair<int, int>>& partitions) {
  std::vector<Row> links;
  for (const auto& [disk, index] : partitions) {
    // A key value in an object path has its backslashes doubled, and the C++ literal doubles them
    // again: the device \\.\PHYSICALDRIVE0 is written \\\\.\\PHYSICALDRIVE0 in the path.
    links.push_back(
        {{"Antecedent", kServer + "Win32_DiskDrive.DeviceID=\"\\\\\\\\.\\\\PHYSICALDRIVE" +
                            std::to_string(disk) + "\""},
         {"Dependent", partitionPath(disk, index)}});
  }
  return links;
}

TEST(DiskStacks, LettersReachThePartitionsBeneathTheirVolumes) {
  // The NVMe disk is numbered after the SATA disks: 1 beside sda, 2 beside sda and sdb. In the LVM
  // row C: and E: share (1, 1), as both volumes lie on nvme0n1p2, and F: is linked to (0, 0)
  // although sda has no partition table.
  const struct Case {
    const char* name;
    void (*build)(const FakeMachineTree&);
    std::vector<Row> logicalDisks;
    std::vector<Row> letterLinks;
    std::vector<Row> driveLinks;
  } cases[] = {
      {"LVM on NVMe, and a group on a whole SATA disk",
       &buildLvmOnNvme,
       {localDisk("C:", "ext4", "3F1C9A2E"), localDisk("D:", "FAT32", "9C3E41F0"),
        localDisk("E:", "ext4", "B7E4D2C9"), localDisk("F:", "xfs", "E09A7C3B")},
       letterLinks({{1, 1}, {1, 0}, {1, 1}, {0, 0}}, {"C:", "D:", "E:", "F:"}),
       driveLinks({{0, 0}, {1, 0}, {1, 1}})},
      {"LVM inside LUKS and plain LUKS on SATA",
       &buildLuksOnSata,
       {localDisk("C:", "ext4", "4A8E1F3C"), localDisk("D:", "ext4", "71D0C5E2"),
        localDisk("E:", "ext4", "D2B9F0A7")},
       letterLinks({{0, 1}, {0, 0}, {1, 0}}, {"C:", "D:", "E:"}),
       driveLinks({{0, 0}, {0, 1}, {1, 0}})},
      // The two subvolume mounts are one filesystem and so one letter, as Windows shows a
      // volume once; the second filesystem spans two disks and is linked to both.
      {"btrfs with two subvolume mounts and a second filesystem",
       &buildBtrfsSubvolumes,
       {localDisk("C:", "btrfs", "5D3A0C1E"), localDisk("D:", "FAT32", "6E2A90B4"),
        localDisk("E:", "btrfs", "A1B2C3D4")},
       letterLinks({{0, 1}, {0, 0}, {1, 0}, {2, 0}}, {"C:", "D:", "E:", "E:"}),
       driveLinks({{0, 0}, {0, 1}, {1, 0}, {2, 0}})},
      {"md RAID1 over two SATA disks",
       &buildRaid1OnSata,
       {localDisk("C:", "ext4", "8C4F2A1D")},
       letterLinks({{0, 0}, {1, 0}}, {"C:", "C:"}),
       driveLinks({{0, 0}, {1, 0}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh tree per row, because the layouts reuse names and numbers such as dm-0 and 253:0,
    // and a link cannot be created twice. Declared before the provider, it is destroyed after it.
    FakeMachineTree tree;
    c.build(tree);
    const platform::linuxwmi::LinuxWmiProvider provider(towerMachine(tree));
    EXPECT_EQ(rowsOf(provider, "Win32_LogicalDisk"), c.logicalDisks);
    EXPECT_EQ(rowsOf(provider, "Win32_LogicalDiskToPartition"), c.letterLinks);
    EXPECT_EQ(rowsOf(provider, "Win32_DiskDriveToDiskPartition"), c.driveLinks);
  }
}

}  // namespace
