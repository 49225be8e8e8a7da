/*
 * Lays out four disk stacks as files in a FakeMachineTree and wraps a tree in a LinuxMachine with
 * fixed facts and space. A builder adds the disks first and then the volumes over them, because a
 * stacked device or btrfs filesystem is linked to members already in the tree. The order of the
 * mounts matters too: the tests expect drive letters in that order, with the root filesystem first
 * as C:.
 */
#include "tests/platform/linux/disk_stack_machines.h"

#include "tests/platform/linux/fake_device_names.h"

namespace {

// Both ports share the controller at 17.0. The last part is the SCSI address, whose first number
// is the host.
constexpr const char* kFirstSataPort = "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0";
constexpr const char* kSecondSataPort = "pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0";
constexpr const char* kNvmeController = "pci0000:00/0000:00:1d.0/0000:03:00.0/nvme/nvme0";

// Counted in 512-byte units, as the kernel's size files are: 976773168 * 512 is 500107862016
// bytes, about 500 GB, and the NVMe disk is about 1 TB.
constexpr std::uint64_t kSataSectors = 976773168;
constexpr std::uint64_t kNvmeSectors = 1953525168;

}  // namespace

void buildLvmOnNvme(const FakeMachineTree& tree) {
  tree.addDisk(kFirstSataPort, "sda", "8:0", kSataSectors, false, {});
  // The partitions adjoin: 2048 + 1048576 = 1050624, where the second begins. It ends at
  // 1953525135, 33 sectors before the end of the disk.
  tree.addDisk(
      kNvmeController, "nvme0n1", "259:0", kNvmeSectors, false,
      {{"nvme0n1p1", "259:1", 2048, 1048576}, {"nvme0n1p2", "259:2", 1050624, 1952474511}});
  tree.addStackedDevice("dm-0", "253:0", {"nvme0n1p2"}, {{"dm/name", "vg0-root"}});
  tree.addStackedDevice("dm-1", "253:1", {"nvme0n1p2"}, {{"dm/name", "vg0-home"}});
  // Stacked on the disk itself; the tests still expect its letter to be linked to partition 0 of
  // that disk.
  tree.addStackedDevice("dm-2", "253:2", {"sda"}, {{"dm/name", "vg1-srv"}});
  tree.addUdevProperties("259:1", {{"ID_FS_UUID", "9C3E-41F0"}});
  tree.addUdevProperties("259:2", {{"ID_FS_TYPE", "LVM2_member"}});
  tree.addUdevProperties("253:0", {{"ID_FS_UUID", "3f1c9a2e-5b7d-4c1e-8a2f-6d0e9b4c7a15"}});
  tree.addUdevProperties("253:1", {{"ID_FS_UUID", "b7e4d2c9-0a3f-4e6b-9d18-2c5a7f0e3b64"}});
  tree.addUdevProperties("253:2", {{"ID_FS_UUID", "e09a7c3b-2d4f-4a61-b5e8-7f1c3d9a2b06"}});
  tree.addMount("253:0", "/", "/", "ext4", "/dev/mapper/vg0-root");
  // Has no block device behind it and must not use up a letter: /boot/efi, mounted next, is
  // expected as D:.
  tree.addMount("0:22", "/", "/proc", "proc", "proc");
  tree.addMount("259:1", "/", "/boot/efi", "vfat", "/dev/nvme0n1p1");
  tree.addMount("253:1", "/", "/home", "ext4", "/dev/mapper/vg0-home");
  tree.addMount("253:2", "/", "/srv", "xfs", "/dev/mapper/vg1-srv");
}

void buildLuksOnSata(const FakeMachineTree& tree) {
  tree.addDisk(kFirstSataPort, "sda", "8:0", kSataSectors, false,
               {{"sda1", "8:1", 2048, 2097152}, {"sda2", "8:2", 2099200, 974673920}});
  tree.addDisk(kSecondSataPort, "sdb", "8:16", kSataSectors, false,
               {{"sdb1", "8:17", 2048, 976771072}});
  tree.addStackedDevice("dm-0", "253:0", {"sda2"}, {{"dm/name", "sda2_crypt"}});
  // Two steps from a partition: dm-1 lies on dm-0, which lies on sda2, so dm-0 has to be added
  // first.
  tree.addStackedDevice("dm-1", "253:1", {"dm-0"}, {{"dm/name", "vg-root"}});
  tree.addStackedDevice("dm-2", "253:2", {"sdb1"}, {{"dm/name", "backup"}});
  tree.addUdevProperties("8:1", {{"ID_FS_UUID", "71d0c5e2-9b3a-4f8d-a6e1-0c4b2d7f9e38"}});
  // The encrypted containers' own UUIDs, which are not the volumes' serials.
  tree.addUdevProperties("8:2", {{"ID_FS_UUID", "c0ffee00-1111-4222-8333-444455556666"}});
  tree.addUdevProperties("8:17", {{"ID_FS_UUID", "c0ffee11-1111-4222-8333-444455556666"}});
  tree.addUdevProperties("253:1", {{"ID_FS_UUID", "4a8e1f3c-6d2b-4c9a-b7e0-5f3d1a8c2e97"}});
  tree.addUdevProperties("253:2", {{"ID_FS_UUID", "d2b9f0a7-3c5e-4b1d-8f6a-9e2c4d7b0a31"}});
  tree.addMount("253:1", "/", "/", "ext4", "/dev/mapper/vg-root");
  tree.addMount("8:1", "/", "/boot", "ext4", "/dev/sda1");
  tree.addMount("253:2", "/", "/backup", "ext4", "/dev/mapper/backup");
}

void buildBtrfsSubvolumes(const FakeMachineTree& tree) {
  tree.addDisk(kFirstSataPort, "sda", "8:0", kSataSectors, false,
               {{"sda1", "8:1", 2048, 1048576}, {"sda2", "8:2", 1050624, 975722511}});
  tree.addDisk(kSecondSataPort, "sdb", "8:16", kSataSectors, false,
               {{"sdb1", "8:17", 2048, 976771072}});
  tree.addDisk(kNvmeController, "nvme0n1", "259:0", kNvmeSectors, false,
               {{"nvme0n1p1", "259:1", 2048, 1953523087}});
  tree.addBtrfsFilesystem("5d3a0c1e-7b2f-4e8a-9c41-2f6e8d0b7a13", {"sda2"});
  tree.addBtrfsFilesystem("a1b2c3d4-e5f6-4789-8abc-def012345678", {"nvme0n1p1", "sdb1"});
  tree.addUdevProperties("8:1", {{"ID_FS_UUID", "6E2A-90B4"}});
  // The number 0:26 belongs to no block device in the tree, so it does not lead to a partition as
  // 8:1 does; the addBtrfsFilesystem links name the members. The uuid given there also holds the
  // expected serial, 5D3A0C1E, as udev has no entry for sda2.
  tree.addMount("0:26", "/@", "/", "btrfs", "/dev/sda2");
  tree.addMount("8:1", "/", "/boot/efi", "vfat", "/dev/sda1");
  tree.addMount("0:26", "/@home", "/home", "btrfs", "/dev/sda2");
  tree.addMount("0:41", "/", "/data", "btrfs", "/dev/nvme0n1p1");
}

void buildRaid1OnSata(const FakeMachineTree& tree) {
  tree.addDisk(kFirstSataPort, "sda", "8:0", kSataSectors, false,
               {{"sda1", "8:1", 2048, 976771072}});
  tree.addDisk(kSecondSataPort, "sdb", "8:16", kSataSectors, false,
               {{"sdb1", "8:17", 2048, 976771072}});
  tree.addStackedDevice("md0", "9:0", {"sda1", "sdb1"}, {{"md/level", "raid1"}});
  tree.addUdevProperties("9:0", {{"ID_FS_UUID", "8c4f2a1d-9e3b-4d7c-a5f0-1b6e3c8d2a79"}});
  tree.addMount("9:0", "/", "/", "ext4", "/dev/md0");
}

std::shared_ptr<platform::linuxwmi::LinuxMachine> towerMachine(const FakeMachineTree& tree) {
  platform::linuxwmi::SystemQueries queries;
  queries.facts = [] {
    return platform::linuxwmi::SystemFacts{"tower", "6.1.0-18-amd64", "x86_64"};
  };
  queries.space = [](const std::string&) {
    return std::optional<platform::linuxwmi::SpaceFigures>{{kTowerVolumeSize, kTowerVolumeFree}};
  };
  // The machine receives folder paths rather than the tree, so the tree has to stay alive while
  // the machine is used. The name tables are empty, so they name no device.
  return std::make_shared<platform::linuxwmi::LinuxMachine>(tree.roots(), queries,
                                                            std::make_shared<FakeDeviceNames>());
}
