#pragma once

#include <cstdint>
#include <memory>

#include "platform/wmi/linux/linux_machine.h"
#include "tests/platform/linux/fake_machine_tree.h"

// Desktops whose filesystems sit on stacked block devices as Linux installers lay them out.
// Their disks hang on two SATA ports behind AHCI (sda, sdb) and an NVMe controller; Windows
// numbers the SATA disks first. Host "tower"; every filesystem reports the same space.

// LVM on NVMe: root and home volumes in a group on the second NVMe partition, the EFI
// partition plain, and a group made of the whole first SATA disk, without a partition table.
void buildLvmOnNvme(const FakeMachineTree& tree);
// LUKS on SATA: the root volume in a group inside an encrypted second partition of sda, /boot
// plain on sda1, and a backup filesystem directly in an encrypted sdb1.
void buildLuksOnSata(const FakeMachineTree& tree);
// btrfs: the system filesystem on sda2 mounted twice, as subvolumes @ (root) and @home, the
// EFI partition on sda1, and a second btrfs filesystem spanning sdb1 and an NVMe partition.
void buildBtrfsSubvolumes(const FakeMachineTree& tree);
// md RAID1 over the first partitions of both SATA disks, holding the root filesystem.
void buildRaid1OnSata(const FakeMachineTree& tree);

inline constexpr std::uint64_t kTowerVolumeSize = 250000000000;
inline constexpr std::uint64_t kTowerVolumeFree = 100000000000;

std::shared_ptr<platform::linuxwmi::LinuxMachine> towerMachine(const FakeMachineTree& tree);
