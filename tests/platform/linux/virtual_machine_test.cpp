// The Linux provider on a virtual machine with virtio devices, no SMBIOS, no CPU cache
// information, no USB, audio or display outputs, and a disk formatted without partitions.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/wmi/linux/instance_ids.h"
#include "platform/wmi/linux/linux_wmi_provider.h"
#include "tests/platform/linux/fake_device_names.h"
#include "tests/platform/linux/fake_machine_tree.h"
#include "tests/platform/linux/kvm_guest_devices.h"
#include "tests/platform/linux/provider_rows.h"
#include "tests/support/comma_decimal_locale.h"

using platform::linuxwmi::InterfaceAddress;
using platform::linuxwmi::LinuxMachine;
using platform::linuxwmi::LinuxWmiProvider;
using platform::linuxwmi::NetworkInterface;
using platform::linuxwmi::parentHash;

namespace {

void buildVirtualMachine(const FakeMachineTree& tree) {
  tree.addPciFunction("pci0000:00/0000:00:00.0", 0x8086, 0x1237, 0x1af4, 0x1100, 0x02, 0x060000,
                      std::nullopt);
  tree.addPciFunction("pci0000:00/0000:00:02.0", 0x1234, 0x1111, 0x1af4, 0x1100, 0x02, 0x030000,
                      "bochs-drm");
  addVirtioNetworkAndDisk(tree);
  tree.addPciFunction("pci0000:00/0000:00:05.0", 0x1af4, 0x1002, 0x1af4, 0x0005, 0x00, 0x00ff00,
                      std::nullopt);

  tree.addDisk("pci0000:00/0000:00:04.0/virtio1", "vda", "254:0", 41943040, false,
               {{"vda1", "254:1", 2048, 41940992}});
  tree.addDisk("pci0000:00/0000:00:04.0/virtio1", "vdb", "254:16", 20971520, false, {});
  tree.addDisk("virtual/block", "zram0", "252:0", 8388608, false, {});
  tree.write("proc/self/mountinfo",
             "20 1 254:1 / / rw - ext4 /dev/vda1 rw\n"
             "21 20 254:16 / /srv rw - xfs /dev/vdb rw\n"
             "22 20 0:24 / /dev/shm rw - tmpfs tmpfs rw");

  tree.addNetworkInterface("virtual", "lo", {{"ifindex", "1"}, {"type", "772"}});
  tree.addNetworkInterface("pci0000:00/0000:00:03.0/virtio0", "eth0",
                           {{"ifindex", "2"},
                            {"type", "1"},
                            {"addr_len", "6"},
                            {"address", "52:54:00:12:34:56"},
                            {"carrier", "1"},
                            {"flags", "0x1003"},
                            {"speed", "-1"}});

  tree.write("proc/cpuinfo",
             "processor\t: 0\nvendor_id\t: AuthenticAMD\ncpu family\t: 23\nmodel\t\t: 49\n"
             "model name\t: AMD EPYC 7R32\nstepping\t: 0\ncpu MHz\t\t: 2799.998\n"
             "flags\t\t: fpu lm hypervisor\n\n"
             "processor\t: 1\nvendor_id\t: AuthenticAMD\ncpu family\t: 23\n");
  tree.write("sys/devices/system/cpu/online", "0-1");
  tree.write("sys/devices/system/cpu/cpu0/topology/physical_package_id", "0");
  tree.write("sys/devices/system/cpu/cpu1/topology/physical_package_id", "0");
  tree.write("sys/devices/system/cpu/cpu0/topology/core_cpus_list", "0");
  tree.write("sys/devices/system/cpu/cpu1/topology/core_cpus_list", "1");
  tree.write("proc/meminfo",
             "MemTotal:        4028280 kB\nMemFree:          100000 kB\n"
             "Buffers:           20000 kB\nCached:           300000 kB");
  tree.write("usr/lib/os-release", "PRETTY_NAME='Alpine Linux v3.19'");
}

platform::linuxwmi::SystemQueries virtualMachineQueries() {
  platform::linuxwmi::SystemQueries queries;
  queries.facts = [] {
    return platform::linuxwmi::SystemFacts{"build-agent-with-a-long-name", "6.6.8-virt", "x86_64"};
  };
  queries.space = [](const std::string&) {
    return std::optional<platform::linuxwmi::SpaceFigures>{{21003583488, 9000000000}};
  };
  queries.addresses = [] {
    return std::vector<platform::linuxwmi::InterfaceAddress>{{"eth0", false, "10.0.2.15"}};
  };
  return queries;
}

class VirtualMachine : public ::testing::Test {
 protected:
  VirtualMachine() {
    buildVirtualMachine(tree_);
    auto names = std::make_shared<FakeDeviceNames>();
    names->pciVendors = {{0x1af4, "Red Hat, Inc."}, {0x8086, "Intel Corporation"}};
    names->pciDevices = {{{0x1af4, 0x1000}, "Virtio network device"},
                         {{0x1af4, 0x1001}, "Virtio block device"},
                         {{0x8086, 0x1237}, "440FX - 82441FX PMC [Natoma]"}};
    provider_ = std::make_shared<LinuxWmiProvider>(
        std::make_shared<LinuxMachine>(tree_.roots(), virtualMachineQueries(), names));
  }

  std::vector<Row> rows(const std::string& className) const {
    return rowsOf(*provider_, className);
  }

  static std::string pciId(const std::string& ids, const char* location) {
    return "PCI\\" + ids + "\\3&" + parentHash("devices/pci0000:00") + "&0&" + location;
  }

  FakeMachineTree tree_;
  std::shared_ptr<LinuxWmiProvider> provider_;
};

TEST_F(VirtualMachine, NoSmbiosGivesNullFirmwareFacts) {
  const Row bios = {{"Caption", kNull},
                    {"Description", kNull},
                    {"Manufacturer", kNull},
                    {"Name", kNull},
                    {"PrimaryBIOS", "TRUE"},
                    {"ReleaseDate", kNull},
                    {"SerialNumber", kNull},
                    {"SMBIOSBIOSVersion", kNull},
                    {"SMBIOSMajorVersion", kNull},
                    {"SMBIOSMinorVersion", kNull},
                    {"SMBIOSPresent", "FALSE"},
                    {"Version", kNull}};
  EXPECT_EQ(rows("Win32_BIOS"), std::vector<Row>{bios});
  const Row product = {{"IdentifyingNumber", kNull},
                       {"Name", kNull},
                       {"UUID", kNull},
                       {"Vendor", kNull},
                       {"Version", kNull}};
  EXPECT_EQ(rows("Win32_ComputerSystemProduct"), std::vector<Row>{product});
}

TEST_F(VirtualMachine, MeasuredClockReadsTheSameUnderACommaDecimalLocale) {
  const CommaDecimalLocale german;
  ASSERT_TRUE(german.active());
  const auto processors = rows("Win32_Processor");
  ASSERT_EQ(processors.size(), 1u);
  EXPECT_EQ(processors[0].at("CurrentClockSpeed"), "2800");
}

TEST_F(VirtualMachine, ProcessorWithoutCachesOrCpuid) {
  const Row processor = {{"AddressWidth", "64"},
                         {"Architecture", "9"},
                         {"Caption", "AMD64 Family 23 Model 49 Stepping 0"},
                         {"CurrentClockSpeed", "2800"},
                         {"CurrentVoltage", kNull},
                         {"DataWidth", "64"},
                         {"Description", "AMD64 Family 23 Model 49 Stepping 0"},
                         {"DeviceID", "CPU0"},
                         {"Family", "107"},
                         {"L2CacheSize", kNull},
                         {"L2CacheSpeed", kNull},
                         {"L3CacheSize", "0"},
                         {"L3CacheSpeed", "0"},
                         {"Level", "23"},
                         {"Manufacturer", "AuthenticAMD"},
                         {"MaxClockSpeed", "2800"},
                         {"Name", "AMD EPYC 7R32"},
                         {"NumberOfCores", "2"},
                         {"NumberOfLogicalProcessors", "2"},
                         {"ProcessorId", kNull},
                         {"ProcessorType", "3"},
                         {"Revision", "12544"},
                         {"SocketDesignation", kNull},
                         {"SystemName", "BUILD-AGENT-WIT"},
                         {"Version", kNull}};
  EXPECT_EQ(rows("Win32_Processor"), std::vector<Row>{processor});
  EXPECT_TRUE(rows("Win32_CacheMemory").empty());
}

TEST_F(VirtualMachine, VirtioDevicesAsPciEntities) {
  const auto entities = rows("Win32_PnPEntity");
  std::vector<std::string> ids;
  for (const Row& row : entities) ids.push_back(row.at("PNPDeviceID"));
  EXPECT_EQ(ids,
            (std::vector<std::string>{pciId("VEN_8086&DEV_1237&SUBSYS_11001AF4&REV_02", "00"),
                                      pciId("VEN_1234&DEV_1111&SUBSYS_11001AF4&REV_02", "10"),
                                      pciId("VEN_1AF4&DEV_1000&SUBSYS_00011AF4&REV_00", "18"),
                                      pciId("VEN_1AF4&DEV_1001&SUBSYS_00021AF4&REV_00", "20"),
                                      pciId("VEN_1AF4&DEV_1002&SUBSYS_00051AF4&REV_00", "28")}));
  EXPECT_EQ(entities[1].at("Status"), "OK");
  EXPECT_EQ(entities[4].at("Name"), "PCI Device (VEN 1AF4 DEV 1002)");
  EXPECT_EQ(entities[4].at("Status"), "OK");
  EXPECT_TRUE(rows("Win32_DesktopMonitor").empty());
  EXPECT_TRUE(rows("Win32_SoundDevice").empty());
  EXPECT_TRUE(rows("Win32_IDEController").empty());
  EXPECT_TRUE(rows("Win32_SystemDriver").empty());
  EXPECT_TRUE(rows("Win32_CodecFile").empty());
}

TEST_F(VirtualMachine, VirtioBlockControllerAndItsDisks) {
  const std::string controller = pciId("VEN_1AF4&DEV_1001&SUBSYS_00021AF4&REV_00", "20");
  const Row scsi = {{"Caption", "Virtio block device"}, {"Description", "Virtio block device"},
                    {"DeviceID", controller},           {"DriverName", "viostor"},
                    {"HardwareVersion", kNull},         {"Manufacturer", "Red Hat, Inc."},
                    {"MaxTransferRate", kNull},         {"Name", "Virtio block device"},
                    {"PNPDeviceID", controller}};
  EXPECT_EQ(rows("Win32_SCSIController"), std::vector<Row>{scsi});

  const auto drives = rows("Win32_DiskDrive");
  ASSERT_EQ(drives.size(), 2u);
  const Row first = {{"Caption", kNull},
                     {"DeviceID", "\\\\.\\PHYSICALDRIVE0"},
                     {"Index", "0"},
                     {"InterfaceType", "SCSI"},
                     {"MediaType", "Fixed hard disk media"},
                     {"Model", kNull},
                     {"Partitions", "1"},
                     {"SerialNumber", kNull},
                     {"Size", std::to_string(2610ull * 255 * 63 * 512)}};
  EXPECT_EQ(drives[0], first);
  // The disk mounted without a partition table counts as one partition spanning it.
  EXPECT_EQ(drives[1].at("Partitions"), "1");

  const std::string server = "\\\\BUILD-AGENT-WIT\\root\\cimv2:";
  const std::vector<Row> letterLinks = {
      {{"Antecedent", server + "Win32_DiskPartition.DeviceID=\"Disk #0, Partition #0\""},
       {"Dependent", server + "Win32_LogicalDisk.DeviceID=\"C:\""}},
      {{"Antecedent", server + "Win32_DiskPartition.DeviceID=\"Disk #1, Partition #0\""},
       {"Dependent", server + "Win32_LogicalDisk.DeviceID=\"D:\""}}};
  EXPECT_EQ(rows("Win32_LogicalDiskToPartition"), letterLinks);
  const auto disks = rows("Win32_LogicalDisk");
  ASSERT_EQ(disks.size(), 2u);
  EXPECT_EQ(disks[1].at("FileSystem"), "xfs");
  EXPECT_EQ(disks[1].at("VolumeSerialNumber"), kNull);
  EXPECT_EQ(disks[1].at("FreeSpace"), "9000000000");
}

TEST_F(VirtualMachine, VirtioNetworkAndDisplayThroughTheirPciFunctions) {
  const auto adapters = rows("Win32_NetworkAdapter");
  ASSERT_EQ(adapters.size(), 1u);
  EXPECT_EQ(adapters[0].at("PNPDeviceID"), pciId("VEN_1AF4&DEV_1000&SUBSYS_00011AF4&REV_00", "18"));
  EXPECT_EQ(adapters[0].at("Description"), "Virtio network device");
  EXPECT_EQ(adapters[0].at("Manufacturer"), "Red Hat, Inc.");
  EXPECT_EQ(adapters[0].at("MACAddress"), "52:54:00:12:34:56");
  EXPECT_EQ(adapters[0].at("Speed"), kNull);  // the driver does not know (-1)
  const auto configurations = rows("Win32_NetworkAdapterConfiguration");
  ASSERT_EQ(configurations.size(), 1u);
  EXPECT_EQ(configurations[0].at("IPAddress"), "{10.0.2.15}");
  EXPECT_EQ(configurations[0].at("DNSHostName"), "build-agent-with-a-long-name");

  const auto video = rows("Win32_VideoController");
  ASSERT_EQ(video.size(), 1u);
  // Windows has no vendor driver for the standard display and uses its basic one.
  EXPECT_EQ(video[0].at("AdapterCompatibility"), "(Standard display types)");
  EXPECT_EQ(video[0].at("Name"), "Microsoft Basic Display Adapter");
  EXPECT_EQ(video[0].at("InstalledDisplayDrivers"), "bochs-drm");
  EXPECT_EQ(video[0].at("AdapterRAM"), kNull);
  EXPECT_EQ(video[0].at("CurrentHorizontalResolution"), kNull);
  EXPECT_EQ(video[0].at("VideoModeDescription"), kNull);
}

TEST_F(VirtualMachine, RepeatedAdapterProductsAreNumberedInNameAndConfiguration) {
  tree_.addPciFunction("pci0000:00/0000:00:06.0", 0x1af4, 0x1000, 0x1af4, 0x0001, 0x00, 0x020000,
                       "virtio-pci");
  tree_.addNetworkInterface("pci0000:00/0000:00:06.0/virtio2", "eth1",
                            {{"ifindex", "3"}, {"type", "1"}});
  std::vector<std::string> descriptions, names, configurations;
  for (const Row& row : rows("Win32_NetworkAdapter")) {
    descriptions.push_back(row.at("Description"));
    names.push_back(row.at("Name"));
  }
  for (const Row& row : rows("Win32_NetworkAdapterConfiguration")) {
    configurations.push_back(row.at("Description"));
  }
  EXPECT_EQ(descriptions, (std::vector<std::string>(2, "Virtio network device")));
  const std::vector<std::string> numbered = {"Virtio network device", "Virtio network device #2"};
  EXPECT_EQ(names, numbered);
  EXPECT_EQ(configurations, numbered);
}

// An interface of the process's own network namespace, up with a carrier.
NetworkInterface namespaceInterface(const char* name, int index, unsigned hardwareType,
                                    std::optional<std::string> mac) {
  NetworkInterface interface;
  interface.name = name;
  interface.index = index;
  interface.hardwareType = hardwareType;
  interface.mac = std::move(mac);
  interface.administrativelyUp = true;
  interface.carrier = true;
  return interface;
}

// /sys shows the interfaces of the namespace that mounted it, the addresses are those of the
// process's own namespace; adapters and their configuration come from the process's namespace.
TEST_F(VirtualMachine, AdaptersAndAddressesOfTheProcesssNetworkNamespace) {
  const NetworkInterface loopback = namespaceInterface("lo", 1, 772, "00:00:00:00:00:00");
  const NetworkInterface eth0 = namespaceInterface("eth0", 2, 1, "52:54:00:12:34:56");
  const std::string eth0InSysfs = "eth0 | 2 | Ethernet 802.3 | 52:54:00:12:34:56 | " +
                                  pciId("VEN_1AF4&DEV_1000&SUBSYS_00011AF4&REV_00", "18");
  const std::vector<InterfaceAddress> vmAddresses = {{"lo", false, "127.0.0.1"},
                                                     {"eth0", false, "10.0.2.15"}};
  const std::vector<InterfaceAddress> containerAddresses = {{"eth0", false, "172.17.0.2"}};
  const struct Case {
    const char* name;
    std::optional<std::vector<NetworkInterface>> own;
    std::vector<InterfaceAddress> addresses;
    std::vector<std::string> adapters;  // NetConnectionID | Index | AdapterType | MACAddress |
                                        // PNPDeviceID
    std::vector<std::string> configurations;  // Index | IPEnabled | IPAddress
  } cases[] = {
      {"a namespace of its own with loopback only (unshare -n)",
       std::vector{loopback},
       {{"lo", false, "127.0.0.1"}, {"lo", true, "::1"}},
       {},
       {}},
      {"the namespace that mounted /sys",
       std::vector{loopback, eth0},
       vmAddresses,
       {eth0InSysfs},
       {"2 | TRUE | {10.0.2.15}"}},
      {"no answer from the namespace: /sys alone",
       std::nullopt,
       vmAddresses,
       {eth0InSysfs},
       {"2 | TRUE | {10.0.2.15}"}},
      {"an interface of the same name and another index",
       std::vector{loopback, namespaceInterface("eth0", 7, 1, "02:42:AC:11:00:02")},
       containerAddresses,
       {"eth0 | 7 | Ethernet 802.3 | 02:42:AC:11:00:02 | ROOT\\NET\\0000"},
       {"7 | TRUE | {172.17.0.2}"}},
      {"an interface of the same name and index and another hardware address",
       std::vector{loopback, namespaceInterface("eth0", 2, 1, "02:42:AC:11:00:02")},
       containerAddresses,
       {"eth0 | 2 | Ethernet 802.3 | 02:42:AC:11:00:02 | ROOT\\NET\\0000"},
       {"2 | TRUE | {172.17.0.2}"}},
      {"a tunnel that /sys does not show",
       std::vector{loopback, eth0, namespaceInterface("wg0", 3, 65534, std::nullopt)},
       {{"eth0", false, "10.0.2.15"}, {"wg0", false, "10.8.0.2"}},
       {eth0InSysfs, "wg0 | 3 | <null> | <null> | ROOT\\NET\\0000"},
       {"2 | TRUE | {10.0.2.15}", "3 | TRUE | {10.8.0.2}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto queries = virtualMachineQueries();
    queries.addresses = [&c] { return c.addresses; };
    if (c.own) queries.interfaces = [&c] { return c.own; };
    const LinuxWmiProvider provider(std::make_shared<LinuxMachine>(
        tree_.roots(), queries, std::make_shared<FakeDeviceNames>()));
    EXPECT_EQ(joined(rowsOf(provider, "Win32_NetworkAdapter"),
                     {"NetConnectionID", "Index", "AdapterType", "MACAddress", "PNPDeviceID"}),
              c.adapters);
    EXPECT_EQ(joined(rowsOf(provider, "Win32_NetworkAdapterConfiguration"),
                     {"Index", "IPEnabled", "IPAddress"}),
              c.configurations);
  }
}

// A 64-bit ARM board: its cpuinfo has no "lm" flag, which only x86 processors carry.
TEST(ArmBoard, ProcessorIsSixtyFourBitsWide) {
  FakeMachineTree tree;
  tree.write("proc/cpuinfo", "processor\t: 0\nBogoMIPS\t: 108.00\nFeatures\t: fp asimd\n");
  tree.write("sys/devices/system/cpu/online", "0");
  platform::linuxwmi::SystemQueries queries;
  queries.facts = [] { return platform::linuxwmi::SystemFacts{"board", "6.6.8", "aarch64"}; };
  const LinuxWmiProvider provider(
      std::make_shared<LinuxMachine>(tree.roots(), queries, std::make_shared<FakeDeviceNames>()));
  const auto processors = rowsOf(provider, "Win32_Processor");
  ASSERT_EQ(processors.size(), 1u);
  EXPECT_EQ(processors[0].at("Architecture"), "12");
  EXPECT_EQ(processors[0].at("AddressWidth"), "64");
  EXPECT_EQ(processors[0].at("DataWidth"), "64");
}

TEST_F(VirtualMachine, OperatingSystemFromFallbackFiles) {
  const Row system = {{"BuildNumber", "6.6.8-virt"},
                      {"Caption", "Alpine Linux v3.19"},
                      {"CodeSet", "1252"},
                      {"CSDVersion", kNull},
                      {"FreePhysicalMemory", "420000"},
                      {"TotalVisibleMemorySize", "4028280"},
                      {"Version", "6.6.8"}};
  EXPECT_EQ(rows("Win32_OperatingSystem"), std::vector<Row>{system});
}

}  // namespace
