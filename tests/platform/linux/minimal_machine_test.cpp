// The Linux provider on minimal virtual machines: no /lib/modules, no udev database, only what
// the kernel shows in /sys and /proc.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/wmi/linux/linux_wmi_provider.h"
#include "tests/platform/linux/fake_device_names.h"
#include "tests/platform/linux/fake_machine_tree.h"
#include "tests/platform/linux/kvm_guest_devices.h"
#include "tests/platform/linux/provider_rows.h"

using platform::linuxwmi::LinuxMachine;
using platform::linuxwmi::LinuxWmiProvider;

namespace {

using Build = std::function<void(const FakeMachineTree&)>;

// The rows of a class on a machine that `build` makes.
std::vector<Row> rowsOn(const Build& build, const std::string& className) {
  FakeMachineTree tree;
  build(tree);
  platform::linuxwmi::SystemQueries queries;
  queries.facts = [] { return platform::linuxwmi::SystemFacts{"vm", "6.1.0-virt", "x86_64"}; };
  auto names = std::make_shared<FakeDeviceNames>();
  names->pciVendors = {{0x1af4, "Red Hat, Inc."}, {0x8086, "Intel Corporation"}};
  names->pciDevices = {{{0x1af4, 0x1000}, "Virtio network device"}};
  return rowsOf(LinuxWmiProvider(std::make_shared<LinuxMachine>(tree.roots(), queries, names)),
                className);
}

// Without /lib/modules the kernel still shows its drivers: every driver folder links the module
// that holds it, built in or loaded, and a filesystem module registers its type.
TEST(MinimalMachineDrivers, FromWhatTheKernelShows) {
  const struct Case {
    const char* name;
    Build build;
    std::vector<std::string> expected;  // Name | DisplayName | PathName | ServiceType
  } cases[] = {
      {"virtual machine with built-in virtio drivers and ext4",
       [](const FakeMachineTree& tree) {
         addVirtioNetworkAndDisk(tree);
         tree.linkDriverModule("virtio-pci", "virtio_pci");
         tree.linkDriverModule("virtio_net", "virtio_net");
         tree.linkDriverModule("virtio_blk", "virtio_blk");
         tree.write("sys/module/ext4/uevent", "");
         tree.write("sys/module/kernel/parameters/panic", "0");
         tree.write("sys/module/printk/parameters/time", "N");
         tree.write("sys/module/rcupdate/parameters/rcu_expedited", "0");
         tree.write("proc/filesystems", "nodev\tsysfs\nnodev\tproc\n\text4");
       },
       {"ext4 | ext4 | <null> | File System Driver",
        "virtio_blk | virtio_blk | <null> | Kernel Driver",
        "virtio_net | virtio_net | <null> | Kernel Driver",
        "virtio_pci | virtio_pci | <null> | Kernel Driver"}},
      {"driver registered without a device",
       [](const FakeMachineTree& tree) {
         tree.link("sys/bus/virtio/drivers/virtio_balloon/module", "sys/module/virtio_balloon");
       },
       {"virtio_balloon | virtio_balloon | <null> | Kernel Driver"}},
      {"kernel parts with parameters and a driver without a module link are left out",
       [](const FakeMachineTree& tree) {
         tree.write("sys/module/kernel/parameters/panic", "0");
         tree.write("sys/module/printk/parameters/time", "N");
         tree.write("sys/bus/platform/drivers/serial8250/uevent", "");
         tree.write("proc/filesystems", "nodev\tsysfs\n\text4");
       },
       {}},
      {"module loaded from a file",
       [](const FakeMachineTree& tree) {
         tree.write("proc/modules", "virtio_rng 16384 0 - Live 0x0000000000000000");
       },
       {"virtio_rng | virtio_rng | <null> | Kernel Driver"}},
      {"built-in module listed in modules.builtin",
       [](const FakeMachineTree& tree) {
         tree.write("lib/modules/test/modules.builtin", "kernel/drivers/ata/ahci.ko");
         tree.write("sys/module/ahci/parameters/marvell_enable", "1");
       },
       {"ahci | ahci | <null> | Kernel Driver"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(joined(rowsOn(c.build, "Win32_SystemDriver"),
                     {"Name", "DisplayName", "PathName", "ServiceType"}),
              c.expected);
  }
}

// Some kernels give their built-in drivers no module link; a driver bound to a device is loaded
// all the same. Its folder name is spelled as module names are, so that a module listed by
// another source is one row.
TEST(MinimalMachineDrivers, BoundToDevicesWithoutModuleLinks) {
  const struct Case {
    const char* name;
    Build build;
    std::vector<std::string> expected;  // Name | DisplayName | PathName | ServiceType
  } cases[] = {
      {"virtual machine whose built-in drivers have no module links",
       [](const FakeMachineTree& tree) {
         addVirtioNetworkAndDisk(tree);
         tree.addDevice("pnp0/00:04", {{"id", "PNP0501"}}, "serial");
         tree.bindDriver("pci", "virtio-pci", "pci0000:00/0000:00:03.0");
         tree.bindDriver("pci", "virtio-pci", "pci0000:00/0000:00:04.0");
         tree.bindDriver("virtio", "virtio_net", "pci0000:00/0000:00:03.0/virtio0");
         tree.bindDriver("virtio", "virtio_blk", "pci0000:00/0000:00:04.0/virtio1");
         tree.bindDriver("pnp", "serial", "pnp0/00:04");
         tree.write("sys/bus/pci/drivers/virtio-pci/bind", "");
         tree.write("sys/bus/platform/drivers/serial8250/uevent", "");
         tree.write("sys/module/virtio_pci/parameters/force_legacy", "N");
       },
       {"serial | serial | <null> | Kernel Driver",
        "virtio_blk | virtio_blk | <null> | Kernel Driver",
        "virtio_net | virtio_net | <null> | Kernel Driver",
        "virtio_pci | virtio_pci | <null> | Kernel Driver"}},
      {"bound driver with a module link is named after its module once",
       [](const FakeMachineTree& tree) {
         tree.addPciFunction("pci0000:00/0000:00:03.0", 0x1af4, 0x1000, 0x1af4, 0x0001, 0x00,
                             0x020000, "virtio-pci");
         tree.bindDriver("any", "virtio-pci", "pci0000:00/0000:00:03.0");
         tree.linkDriverModule("virtio-pci", "virtio_pci");
       },
       {"virtio_pci | virtio_pci | <null> | Kernel Driver"}},
      {"bound driver that modules.builtin lists and describes",
       [](const FakeMachineTree& tree) {
         tree.addPciFunction("pci0000:00/0000:00:03.0", 0x1af4, 0x1000, 0x1af4, 0x0001, 0x00,
                             0x020000, "virtio-pci");
         tree.bindDriver("pci", "virtio-pci", "pci0000:00/0000:00:03.0");
         tree.write("sys/module/virtio_pci/parameters/force_legacy", "N");
         tree.write("lib/modules/test/modules.builtin", "kernel/drivers/virtio/virtio_pci.ko");
         tree.writeBytes("lib/modules/test/modules.builtin.modinfo",
                         std::string("virtio_pci.description=virtio-pci\0", 34));
       },
       {"virtio_pci | virtio-pci | <null> | Kernel Driver"}},
      {"entries that are no bound device",
       [](const FakeMachineTree& tree) {
         tree.write("sys/bus/pci/drivers/pcieport/new_id", "");
         tree.link("sys/bus/pci/drivers/pcieport/subsystem", "sys/bus/pci");
         tree.link("sys/bus/pci/drivers/ahci/0000:00:1f.2", "sys/devices/../gone");
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(joined(rowsOn(c.build, "Win32_SystemDriver"),
                     {"Name", "DisplayName", "PathName", "ServiceType"}),
              c.expected);
  }
}

// Two logical processors of one package, each a core of its own, with the cpuinfo line
// `cacheSize` and, when `withCacheFolders`, the cache folders of sysfs: 32 KB level-1 data and
// 256 KB level-2 per core, 8 MB level-3 shared.
void writeTwoCores(const FakeMachineTree& tree, const std::string& cacheSize,
                   bool withCacheFolders) {
  std::string cpuinfo;
  for (const std::string cpu : {"0", "1"}) {
    cpuinfo += "processor\t: " + cpu +
               "\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 85\n" + cacheSize + "\n\n";
    const std::string folder = "sys/devices/system/cpu/cpu" + cpu;
    tree.write(folder + "/topology/physical_package_id", "0");
    tree.write(folder + "/topology/core_cpus_list", cpu);
    if (!withCacheFolders) continue;
    const struct {
      const char* level;
      const char* type;
      const char* size;
      std::string sharedWith;
    } caches[] = {
        {"1", "Data", "32K", cpu}, {"2", "Unified", "256K", cpu}, {"3", "Unified", "8192K", "0-1"}};
    for (int index = 0; index < 3; ++index) {
      const std::string cache = folder + "/cache/index" + std::to_string(index);
      tree.write(cache + "/level", caches[index].level);
      tree.write(cache + "/type", caches[index].type);
      tree.write(cache + "/size", caches[index].size);
      tree.write(cache + "/shared_cpu_list", caches[index].sharedWith);
    }
  }
  tree.write("proc/cpuinfo", cpuinfo);
  tree.write("sys/devices/system/cpu/online", "0-1");
}

// Some virtual machines have no cache folders in sysfs; where the processor does not describe
// its caches either (no CPUID answers here), cpuinfo still tells a cache size, which is the last
// level's but better than none. Cache rows need the folders.
TEST(MinimalMachineProcessor, SecondLevelCacheSize) {
  const struct Case {
    const char* name;
    const char* cacheSize;  // the cpuinfo line
    bool withCacheFolders;
    const char* l2CacheSize;
    std::size_t cacheRows;
  } cases[] = {
      {"no cache folders: the cpuinfo cache size", "cache size\t: 1024 KB", false, "1024", 0},
      {"the level-2 caches of sysfs win", "cache size\t: 8192 KB", true, "512", 3},
      {"no cache size anywhere", "", false, kNull, 0},
      {"a cache size that is no number", "cache size\t: unknown", false, kNull, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Build build = [&c](const FakeMachineTree& tree) {
      writeTwoCores(tree, c.cacheSize, c.withCacheFolders);
    };
    const auto processors = rowsOn(build, "Win32_Processor");
    ASSERT_EQ(processors.size(), 1u);
    EXPECT_EQ(processors[0].at("L2CacheSize"), c.l2CacheSize);
    EXPECT_EQ(rowsOn(build, "Win32_CacheMemory").size(), c.cacheRows);
  }
}

constexpr const char* kPciPlace = "pci0000:00/0000:00:05.0";

// A function the id database does not know is named after its class and ids, as USB devices
// are; without a vendor name its manufacturer is Windows' standard one.
TEST(MinimalMachineDevices, UnknownPciFunctionsAreNamedByClassAndIds) {
  const struct Case {
    const char* name;
    std::uint16_t vendor, device;
    std::uint32_t classCode;
    std::string expectedName;
    std::string expectedManufacturer;
  } cases[] = {
      {"system peripheral of a known vendor", 0x8086, 0x0d57, 0x088000,
       "Base System Device (VEN 8086 DEV 0D57)", "Intel Corporation"},
      {"Ethernet controller of an unknown vendor", 0x1d0f, 0xec20, 0x020000,
       "Ethernet Controller (VEN 1D0F DEV EC20)", "(Standard system devices)"},
      {"VGA controller", 0x1234, 0x1111, 0x030000,
       "Video Controller (VGA Compatible) (VEN 1234 DEV 1111)", "(Standard system devices)"},
      {"class without a word of its own", 0x1af4, 0x1002, 0x00ff00,
       "PCI Device (VEN 1AF4 DEV 1002)", "Red Hat, Inc."},
      {"function the database knows", 0x1af4, 0x1000, 0x020000, "Virtio network device",
       "Red Hat, Inc."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto entities = rowsOn(
        [&c](const FakeMachineTree& tree) {
          tree.addPciFunction(kPciPlace, c.vendor, c.device, 0, 0, 0x00, c.classCode, std::nullopt);
        },
        "Win32_PnPEntity");
    const std::string& name = c.expectedName;
    EXPECT_EQ(joined(entities, {"Name", "Caption", "Description", "Manufacturer"}),
              std::vector<std::string>{name + " | " + name + " | " + name + " | " +
                                       c.expectedManufacturer});
  }
}

// An ACPI device whose id Windows has no name for shows as Windows shows a device that no
// driver names.
TEST(MinimalMachineDevices, AcpiDevicesAreNeverNameless) {
  const struct Case {
    const char* name;
    const char* hid;
    std::string expected;  // PNPDeviceID | Name | Manufacturer
  } cases[] = {
      {"known id", "PNP0C0C", "ACPI\\PNP0C0C\\0 | ACPI Power Button | (Standard system devices)"},
      {"unknown id", "QEMU0002", "ACPI\\QEMU0002\\0 | Unknown device | (Standard system devices)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto entities = rowsOn(
        [&c](const FakeMachineTree& tree) {
          const std::string place = std::string("LNXSYSTM:00/") + c.hid + ":00";
          tree.addDevice(place, {{"hid", c.hid}});
          tree.link(std::string("sys/bus/acpi/devices/") + c.hid + ":00", "sys/devices/" + place);
        },
        "Win32_PnPEntity");
    EXPECT_EQ(joined(entities, {"PNPDeviceID", "Name", "Manufacturer"}),
              std::vector<std::string>{c.expected});
  }
}

// The classes that list PCI functions name those the database does not know as the device
// list does, keeping the standard names Windows gives its inbox controllers and the interface
// name of a network adapter.
TEST(MinimalMachineDevices, DeviceClassesNameUnknownPciFunctionsAlike) {
  const struct Case {
    const char* name;
    const char* className;
    std::uint16_t vendor, device;
    std::uint32_t classCode;
    const char* driver;
    const char* manufacturerProperty;
    std::string expected;  // Name | manufacturer
  } cases[] = {
      {"video controller with a driver", "Win32_VideoController", 0x8086, 0x56a0, 0x030000, "i915",
       "AdapterCompatibility",
       "Video Controller (VGA Compatible) (VEN 8086 DEV 56A0) | Intel Corporation"},
      {"video controller of an unknown vendor", "Win32_VideoController", 0x1d17, 0x3d00, 0x030000,
       "zx", "AdapterCompatibility",
       "Video Controller (VGA Compatible) (VEN 1D17 DEV 3D00) | (Standard display types)"},
      {"sound card", "Win32_SoundDevice", 0x1102, 0x0002, 0x040100, "snd_emu10k1", "Manufacturer",
       "Multimedia Audio Controller (VEN 1102 DEV 0002) | (Standard system devices)"},
      {"SCSI controller", "Win32_SCSIController", 0x1af4, 0x1048, 0x010000, "virtio-pci",
       "Manufacturer", "SCSI Controller (VEN 1AF4 DEV 1048) | Red Hat, Inc."},
      {"NVMe controller", "Win32_SCSIController", 0x1e0f, 0x0007, 0x010802, "nvme", "Manufacturer",
       "Standard NVM Express Controller | Standard NVM Express Controller"},
      {"AHCI controller", "Win32_IDEController", 0x1b21, 0x0612, 0x010601, "ahci", "Manufacturer",
       "Standard SATA AHCI Controller | Standard SATA AHCI Controller"},
      {"network adapter", "Win32_NetworkAdapter", 0x1d0f, 0xec20, 0x020000, "ena", "Manufacturer",
       "eth0 | <null>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rows = rowsOn(
        [&c](const FakeMachineTree& tree) {
          tree.addPciFunction(kPciPlace, c.vendor, c.device, 0, 0, 0x00, c.classCode, c.driver);
          tree.addNetworkInterface(kPciPlace, "eth0", {{"ifindex", "2"}, {"type", "1"}});
        },
        c.className);
    EXPECT_EQ(joined(rows, {"Name", c.manufacturerProperty}), std::vector<std::string>{c.expected});
  }
}

}  // namespace
