// The small parsers behind the Linux provider, on the odd inputs the machines give them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/wmi/linux/cpu_topology.h"
#include "platform/wmi/linux/instance_ids.h"
#include "platform/wmi/linux/kernel_modules.h"
#include "platform/wmi/linux/mounts.h"
#include "platform/wmi/linux/udev_data.h"
#include "tests/platform/linux/fake_machine_tree.h"
#include "tests/platform/linux/module_file.h"

namespace linuxwmi = platform::linuxwmi;

namespace {

TEST(CpuList, RangesAndSingles) {
  EXPECT_EQ(linuxwmi::parseCpuList("0-3,8,10-11"), (std::vector<int>{0, 1, 2, 3, 8, 10, 11}));
  EXPECT_EQ(linuxwmi::parseCpuList("5"), std::vector<int>{5});
  EXPECT_TRUE(linuxwmi::parseCpuList("").empty());
}

TEST(PciInstancePart, DepthAndLocationFollowTheBridges) {
  const struct Case {
    const char* name;
    const char* place;
    std::string expected;
  } cases[] = {
      {"root bus", "devices/pci0000:00/0000:00:1f.6",
       "3&" + linuxwmi::parentHash("devices/pci0000:00") + "&0&FE"},
      {"behind two bridges", "devices/pci0000:00/0000:00:1c.0/0000:01:00.0/0000:02:03.0",
       "5&" + linuxwmi::parentHash("devices/pci0000:00/0000:00:1c.0/0000:01:00.0") + "&0&1800E0"},
      {"behind a storage domain of five digits",
       "devices/pci0000:00/0000:00:0e.0/pci10000:e0/10000:e0:1d.0/10000:e1:00.0",
       "5&" + linuxwmi::parentHash("devices/pci0000:00/0000:00:0e.0/pci10000:e0/10000:e0:1d.0") +
           "&0&00E870"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(linuxwmi::pciInstancePart(c.place), c.expected);
  }
  EXPECT_NE(linuxwmi::parentHash("devices/pci0000:00"), linuxwmi::parentHash("devices/pci0000:01"));
}

TEST(UdevText, EscapesAreUndone) {
  EXPECT_EQ(linuxwmi::decodeUdevText(R"(Samsung\x20SSD\x20860)"), "Samsung SSD 860");
  EXPECT_EQ(linuxwmi::decodeUdevText(R"(odd\x2)"), R"(odd\x2)");
}

linuxwmi::MountEntry mount(const char* dev, const char* point, const char* type,
                           const char* source = "/dev/x") {
  return {dev, point, type, source};
}

TEST(DriveLetters, RootFirstThenDiskFilesystemsInMountOrder) {
  const std::vector<linuxwmi::MountEntry> mounts = {
      mount("0:27", "/", "overlay", "overlay"),  // a container: the root is on no block device
      mount("8:1", "/data", "ext4"),
      mount("0:5", "/proc", "proc", "proc"),
      mount("0:30", "/dev/shm", "tmpfs", "tmpfs"),
      mount("8:1", "/srv/again", "ext4"),  // a second mount of the same filesystem
      mount("7:3", "/snap/core/1", "squashfs", "/dev/loop3"),
      mount("0:50", "/mnt/share", "cifs", "//server/share"),
      mount("0:51", "/mnt/share2", "cifs", "//server/share"),
      mount("11:0", "/media/cdrom", "iso9660", "/dev/sr0"),
  };
  std::vector<std::string> lettered;
  for (const auto& volume : linuxwmi::assignDriveLetters(mounts)) {
    lettered.push_back(volume.letter + volume.mount.mountPoint + (volume.network ? " (net)" : ""));
  }
  EXPECT_EQ(lettered,
            (std::vector<std::string>{"C:/", "D:/data", "E:/mnt/share (net)", "F:/media/cdrom"}));
}

TEST(DriveLetters, StopAtZ) {
  std::vector<linuxwmi::MountEntry> mounts = {mount("8:0", "/", "ext4")};
  for (int i = 1; i <= 30; ++i) {
    mounts.push_back(
        mount(("8:" + std::to_string(i)).c_str(), ("/d" + std::to_string(i)).c_str(), "ext4"));
  }
  const auto volumes = linuxwmi::assignDriveLetters(mounts);
  ASSERT_EQ(volumes.size(), 24u);
  EXPECT_EQ(volumes.back().letter, "Z:");
  EXPECT_EQ(volumes.back().mount.mountPoint, "/d23");
}

TEST(Mountinfo, EscapedPathsAndOptionalFields) {
  FakeMachineTree tree;
  tree.write("proc/self/mountinfo",
             "36 35 98:0 /mnt1 /mnt\\040with\\040blanks rw,noatime master:1 shared:2 - ext3 "
             "/dev/root rw,errors=continue\n"
             "37 35 8:2 / /back\\134slash rw - vfat /dev/sda2 rw");
  const auto mounts = linuxwmi::readMounts(tree.roots().proc);
  ASSERT_EQ(mounts.size(), 2u);
  EXPECT_EQ(mounts[0].mountPoint, "/mnt with blanks");
  EXPECT_EQ(mounts[0].fileSystemType, "ext3");
  EXPECT_EQ(mounts[0].devNumber, "98:0");
  EXPECT_EQ(mounts[1].mountPoint, "/back\\slash");
  EXPECT_EQ(mounts[1].source, "/dev/sda2");
}

TEST(ModuleDescription, FromTheModinfoSectionOfAnUncompressedModule) {
  FakeMachineTree tree;
  tree.writeBytes("lib/plain.ko", moduleFileWithModinfo(
                                      std::string("alias=pci:v*\0description=NVM Express\0", 38)));
  tree.writeBytes("lib/none.ko", moduleFileWithModinfo(std::string("license=GPL\0", 12)));
  tree.writeBytes("lib/packed.ko.zst", "\x28\xb5\x2f\xfd compressed");
  const auto top = tree.top();
  EXPECT_EQ(linuxwmi::readModuleDescription(top / "lib/plain.ko"), "NVM Express");
  EXPECT_EQ(linuxwmi::readModuleDescription(top / "lib/none.ko"), std::nullopt);
  EXPECT_EQ(linuxwmi::readModuleDescription(top / "lib/packed.ko.zst"), std::nullopt);
  EXPECT_EQ(linuxwmi::readModuleDescription(top / "lib/absent.ko"), std::nullopt);
}

}  // namespace
