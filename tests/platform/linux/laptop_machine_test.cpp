// The Linux provider on a laptop: Intel chipset, NVMe and SATA disks behind AHCI, a USB stick,
// a HD audio codec, a USB receiver behind a hub, Ethernet and Wi-Fi, one connected monitor.
#include "tests/platform/linux/laptop_machine.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <gtest/gtest.h>

#include "platform/wmi/linux/instance_ids.h"
#include "platform/wmi/linux/linux_wmi_provider.h"
#include "tests/platform/linux/provider_rows.h"
#include "tests/support/comma_decimal_locale.h"

using platform::linuxwmi::LinuxMachine;
using platform::linuxwmi::LinuxWmiProvider;
using platform::linuxwmi::parentHash;

namespace {

// Runs the provider over a made-up laptop in a file tree and compares the rows of the WMI classes,
// as text, with what Windows would show. GoogleTest makes a new fixture for each test, so the tree
// and the provider start fresh and a test may change files freely. The usual path is from the tree
// through LinuxMachine and LinuxWmiProvider to rows, which hands back one class at a time. The
// provider keeps what it has read, so a change to the tree must come before the first query that
// needs it.
class LaptopMachine : public ::testing::Test {
 protected:
  // The tree is filled before the machine is made over its roots, so whatever the machine reads,
  // now or at a later query, finds the whole laptop.
  LaptopMachine() {
    buildLaptop(tree_);
    provider_ = std::make_shared<LinuxWmiProvider>(
        std::make_shared<LinuxMachine>(tree_.roots(), laptopQueries(), laptopNames()));
  }

  // Asks the one provider of the fixture, so a second call in the same test sees what the first
  // one left behind; some tests call it for that effect.
  std::vector<Row> rows(const std::string& className) const {
    return rowsOf(*provider_, className);
  }

  // The hash field Windows derives from a device's parent, here from its place under /sys.
  static std::string hashOf(const std::string& parentPlace) {
    // The hash runs over the place relative to /sys, so "pci0000:00" is hashed as
    // "devices/pci0000:00". The HD audio codec is the exception: its tests call parentHash
    // directly with the controller's instance id.
    return parentHash("devices/" + parentPlace);
  }

  // Declared before the provider and therefore destroyed after it, so the tree object outlives the
  // fixture's hold on the provider that reads it.
  FakeMachineTree tree_;
  std::shared_ptr<LinuxWmiProvider> provider_;
};

// Keeps the order and the number of rows, so comparing a column also checks sorting and missing or
// surplus rows. The row is const and read with at, so an absent property cannot turn into an empty
// value.
std::vector<std::string> column(const std::vector<Row>& rows, const std::string& name) {
  std::vector<std::string> values;
  for (const Row& row : rows) values.push_back(row.at(name));
  return values;
}

TEST_F(LaptopMachine, ProcessorFromCpuinfoTopologyCachesAndCpuid) {
  // Several values follow from the same signature. Revision is the model times 256 plus the
  // stepping: 142 * 256 + 12 = 36364. The low half of ProcessorId, 000806EC, holds the same family
  // 6, model 8E hex and stepping C hex. L2CacheSize is the sum over the four cores, 1024 KB, not
  // the size of one cache.
  const Row expected = {{"AddressWidth", "64"},
                        {"Architecture", "9"},
                        {"Caption", "Intel64 Family 6 Model 142 Stepping 12"},
                        {"CurrentClockSpeed", "1800"},
                        {"CurrentVoltage", kNull},
                        {"DataWidth", "64"},
                        {"Description", "Intel64 Family 6 Model 142 Stepping 12"},
                        {"DeviceID", "CPU0"},
                        {"Family", "198"},
                        {"L2CacheSize", "1024"},
                        {"L2CacheSpeed", kNull},
                        {"L3CacheSize", "8192"},
                        {"L3CacheSpeed", "0"},
                        {"Level", "6"},
                        {"Manufacturer", "GenuineIntel"},
                        {"MaxClockSpeed", "1800"},
                        {"Name", "Intel(R) Core(TM) i7-10510U CPU @ 1.80GHz"},
                        {"NumberOfCores", "4"},
                        {"NumberOfLogicalProcessors", "8"},
                        {"ProcessorId", "BFEBFBFF000806EC"},
                        {"ProcessorType", "3"},
                        {"Revision", "36364"},
                        {"SocketDesignation", kNull},
                        {"SystemName", "X1CARBON"},
                        {"Version", kNull}};
  EXPECT_EQ(rows("Win32_Processor"), std::vector<Row>{expected});
}

// The window's toolkit switches the process to the user's locale before the inspection runs.
TEST_F(LaptopMachine, ClockSpeedsReadTheSameUnderACommaDecimalLocale) {
  // Must be a named object that lives to the end of the test: the locale has to be in force while
  // the query below parses its numbers.
  const CommaDecimalLocale german;
  // Without this check the test would pass without proving anything on a system where the locale
  // cannot be set. A parser that follows a comma locale stops at the point, so it would read 1.80
  // as 1.
  ASSERT_TRUE(german.active());
  const auto processors = rows("Win32_Processor");
  // Stops the test here when there is no row, since the lines below index the first one.
  ASSERT_EQ(processors.size(), 1u);
  EXPECT_EQ(processors[0].at("CurrentClockSpeed"), "1800");
  EXPECT_EQ(processors[0].at("MaxClockSpeed"), "1800");
}

TEST_F(LaptopMachine, FirmwareAndProductFromDmiWithoutRootOnlyFields) {
  // Linux lets only root read the DMI serial numbers and the UUID, so these stay null here instead
  // of failing the row. ReleaseDate is a CIM date-time: the firmware tells a day, and the time,
  // the microseconds and the UTC offset are zero.
  const Row bios = {{"Caption", "N2HET46W (1.29 )"}, {"Description", "N2HET46W (1.29 )"},
                    {"Manufacturer", "LENOVO"},      {"Name", "N2HET46W (1.29 )"},
                    {"PrimaryBIOS", "TRUE"},         {"ReleaseDate", "20210309000000.000000+000"},
                    {"SerialNumber", kNull},         {"SMBIOSBIOSVersion", "N2HET46W (1.29 )"},
                    {"SMBIOSMajorVersion", kNull},   {"SMBIOSMinorVersion", kNull},
                    {"SMBIOSPresent", "TRUE"},       {"Version", kNull}};
  EXPECT_EQ(rows("Win32_BIOS"), std::vector<Row>{bios});
  // On this machine the DMI product name is a type number and the readable model name stands in
  // the version, so both are passed on as they are and not swapped.
  const Row product = {{"IdentifyingNumber", kNull},
                       {"Name", "20R1S0AB00"},
                       {"UUID", kNull},
                       {"Vendor", "LENOVO"},
                       {"Version", "ThinkPad X1 Carbon 7th"}};
  EXPECT_EQ(rows("Win32_ComputerSystemProduct"), std::vector<Row>{product});
}

TEST_F(LaptopMachine, CacheMemoryPerLevelWithSharedCachesCountedOnce) {
  const auto caches = rows("Win32_CacheMemory");
  // One row per cache level, although eight logical processors share these caches.
  ASSERT_EQ(caches.size(), 3u);
  EXPECT_EQ(column(caches, "DeviceID"),
            (std::vector<std::string>{"Cache Memory 0", "Cache Memory 1", "Cache Memory 2"}));
  // WMI counts cache levels from 3, so level 1 is "3", level 2 is "4" and level 3 is "5".
  EXPECT_EQ(column(caches, "Level"), (std::vector<std::string>{"3", "4", "5"}));
  // Sums in KB over distinct caches. Counting the shared 8192 KB cache once for each of the eight
  // logical processors would give 65536. The last two values agree with L2CacheSize and
  // L3CacheSize of the processor row.
  EXPECT_EQ(column(caches, "InstalledSize"), (std::vector<std::string>{"256", "1024", "8192"}));
  EXPECT_EQ(column(caches, "MaxCacheSize"), column(caches, "InstalledSize"));
  EXPECT_EQ(column(caches, "Status"), (std::vector<std::string>(3, "OK")));
}

TEST_F(LaptopMachine, PnpEntitiesCarryWindowsInstanceIds) {
  const auto entities = rows("Win32_PnPEntity");
  // Functions directly on the root bus have the same parent and so the same hash; their ids differ
  // in the last field.
  const std::string root = hashOf("pci0000:00");
  // Kept by name because the codec's id below is hashed from this id, not from a path.
  const std::string hdaController =
      "PCI\\VEN_8086&DEV_9DC8&SUBSYS_229217AA&REV_30\\3&" + root + "&0&FB";
  // The order is part of the check: ACPI, PCI by address, HD audio, then USB. The last PCI field
  // is the device number times 8 plus the function in hex: 1f.3 gives 1F * 8 + 3 = FB. Behind a
  // bridge the bridge's value follows the device's own, so 02:00.0 under 1d.0 ends in 00E8. For
  // the hub and the receiver the last field is the port, so 1-2 ends in 2. The number before the
  // hash grows with depth, from 3 on the root bus to 7 for the receiver's interfaces. The stick
  // has a serial number, which replaces the hashed part.
  const std::vector<std::string> expectedIds = {
      "ACPI\\PNP0C0A\\1",
      "PCI\\VEN_8086&DEV_3E34&SUBSYS_00000000&REV_0C\\3&" + root + "&0&00",
      "PCI\\VEN_8086&DEV_3EA0&SUBSYS_229217AA&REV_02\\3&" + root + "&0&10",
      "PCI\\VEN_8086&DEV_9DED&SUBSYS_229217AA&REV_30\\3&" + root + "&0&A0",
      "PCI\\VEN_8086&DEV_9DF0&SUBSYS_00348086&REV_30\\3&" + root + "&0&A3",
      "PCI\\VEN_8086&DEV_9DD3&SUBSYS_229217AA&REV_30\\3&" + root + "&0&B8",
      "PCI\\VEN_8086&DEV_9DB0&SUBSYS_229217AA&REV_F0\\3&" + root + "&0&E8",
      hdaController,
      "PCI\\VEN_8086&DEV_15BE&SUBSYS_229217AA&REV_30\\3&" + root + "&0&FE",
      "PCI\\VEN_144D&DEV_A808&SUBSYS_A801144D&REV_00\\4&" + hashOf("pci0000:00/0000:00:1d.0") +
          "&0&00E8",
      "HDAUDIO\\FUNC_01&VEN_10EC&DEV_0257&SUBSYS_17AA2292&REV_1000\\4&" +
          parentHash(hdaController) + "&0&0001",
      "USB\\ROOT_HUB30\\4&" + hashOf(kLaptopXhci) + "&0&0",  // Linux's two root hubs are one
      "USB\\VID_05E3&PID_0610\\5&" + hashOf(std::string(kLaptopXhci) + "/usb1") + "&0&2",
      "USB\\VID_046D&PID_C52B\\6&" + hashOf(kLaptopHub) + "&0&1",
      "USB\\VID_046D&PID_C52B&MI_00\\7&" + hashOf(kLaptopReceiver) + "&0&0000",
      "USB\\VID_046D&PID_C52B&MI_01\\7&" + hashOf(kLaptopReceiver) + "&0&0001",
      "USB\\VID_046D&PID_C52B&MI_02\\7&" + hashOf(kLaptopReceiver) + "&0&0002",
      "USB\\VID_0781&PID_5583\\4C530001231115117172"};
  EXPECT_EQ(column(entities, "PNPDeviceID"), expectedIds);
  EXPECT_EQ(column(entities, "DeviceID"), expectedIds);

  // The ACPI id stands for a kind of device, not a model, so name and manufacturer are the
  // standard texts of Windows.
  const Row battery = {{"Caption", "Microsoft ACPI-Compliant Control Method Battery"},
                       {"Description", "Microsoft ACPI-Compliant Control Method Battery"},
                       {"DeviceID", "ACPI\\PNP0C0A\\1"},
                       {"Manufacturer", "(Standard system devices)"},
                       {"Name", "Microsoft ACPI-Compliant Control Method Battery"},
                       {"PNPDeviceID", "ACPI\\PNP0C0A\\1"},
                       {"Status", "OK"},
                       {"StatusInfo", kNull}};
  EXPECT_EQ(entities[0], battery);
  // The database does not know the host bridge: its class and ids name it.
  const std::string bridgeName = "PCI standard host CPU bridge (VEN 8086 DEV 3E34)";
  // Vendor and device are looked up apart from each other: the name falls back to class and ids
  // while the manufacturer is still found.
  const Row hostBridge = {{"Caption", bridgeName},
                          {"Description", bridgeName},
                          {"DeviceID", expectedIds[1]},
                          {"Manufacturer", "Intel Corporation"},
                          {"Name", bridgeName},
                          {"PNPDeviceID", expectedIds[1]},
                          {"Status", "OK"},
                          {"StatusInfo", kNull}};
  EXPECT_EQ(entities[1], hostBridge);
  // Index 13 is the receiver as a whole; 14 to 16 are its three interfaces. These indexes follow
  // expectedIds, so a device added there shifts them.
  EXPECT_EQ(entities[13].at("Name"), "USB Receiver");  // the device's own string wins
  EXPECT_EQ(entities[13].at("Manufacturer"), "Logitech");
  EXPECT_EQ(entities[17].at("Name"), "Ultra Fit");  // no string: the database
  EXPECT_EQ(entities[17].at("Manufacturer"), "SanDisk Corp.");
}

TEST_F(LaptopMachine, OneConnectedMonitorWithEdid) {
  // The name is the generic one and 96 pixels per inch is the Windows default, not a measured
  // density. The screen size stays null here even though the video controller reports 1920 x 1080.
  const Row monitor = {{"Caption", "Generic PnP Monitor"},
                       {"Description", "Generic PnP Monitor"},
                       {"DeviceID", "DesktopMonitor1"},
                       {"MonitorType", "Generic PnP Monitor"},
                       {"Name", "Generic PnP Monitor"},
                       {"PixelsPerXLogicalInch", "96"},
                       {"PixelsPerYLogicalInch", "96"},
                       {"ScreenHeight", kNull},
                       {"ScreenWidth", kNull}};
  EXPECT_EQ(rows("Win32_DesktopMonitor"), std::vector<Row>{monitor});
}

TEST_F(LaptopMachine, DriveLettersForDiskFilesystemsAndShares) {
  const auto disks = rows("Win32_LogicalDisk");
  // Letters do not follow the partition order: C: is the second partition of the NVMe disk and D:
  // the first. The network share comes last.
  EXPECT_EQ(column(disks, "DeviceID"),
            (std::vector<std::string>{"C:", "D:", "E:", "F:", "G:", "H:"}));
  EXPECT_EQ(column(disks, "DriveType"), (std::vector<std::string>{"3", "3", "3", "3", "2", "4"}));
  EXPECT_EQ(column(disks, "FileSystem"),
            (std::vector<std::string>{"ext4", "FAT32", "ext4", "ext4", "FAT32", "nfs4"}));
  // FreeSpace and Size are bytes written as decimal text.
  const Row c = {{"Caption", "C:"},
                 {"Description", "Local Fixed Disk"},
                 {"DeviceID", "C:"},
                 {"DriveType", "3"},
                 {"FileSystem", "ext4"},
                 {"FreeSpace", "20123456512"},
                 {"Name", "C:"},
                 {"Size", "50643697664"},
                 {"VolumeSerialNumber", "0A1B2C3D"}};
  EXPECT_EQ(disks[0], c);
  EXPECT_EQ(disks[1].at("VolumeSerialNumber"), "1A2B3C4D");
  // E: has neither a serial nor a size, yet keeps its row and its letter: an unknown fact becomes
  // null and does not drop the volume.
  EXPECT_EQ(disks[2].at("VolumeSerialNumber"), kNull);
  EXPECT_EQ(disks[2].at("Size"), kNull);
  EXPECT_EQ(disks[4].at("Description"), "Removable Disk");
  EXPECT_EQ(disks[5].at("Description"), "Network Connection");
}

TEST_F(LaptopMachine, VolumeSerialsFromTheDiskReadingOrUdevForMappedDevices) {
  // Read whole first, because the new mount has to be added behind the laptop's own mounts, which
  // must stay for the other letters to be the same.
  std::ifstream in(tree_.top() / "proc/self/mountinfo");
  const std::string mountinfo((std::istreambuf_iterator<char>(in)), {});
  // A mapped device is not one of the laptop's disks, so reading the disks does not bring its
  // serial. Its number 253:0 is the key that leads to the udev entry written next.
  tree_.writeBytes("proc/self/mountinfo",
                   mountinfo + "32 21 253:0 / /vault rw - ext4 /dev/mapper/vault rw\n");
  tree_.write("run/udev/data/b253:0", "E:ID_FS_UUID=5e6f7a8b-1111-2222-3333-444455556666");
  // Called for its effect, with the rows thrown away: it makes the machine read the disks and
  // their udev entries. It must run before the entries are removed below.
  rows("Win32_DiskDrive");
  // The disks' udev entries were read with the disks and are not read again.
  std::filesystem::remove(tree_.top() / "run/udev/data/b259:1");
  std::filesystem::remove(tree_.top() / "run/udev/data/b259:3");
  // The serials of C: and D: survive the removal because they were kept from the disk reading. The
  // added mount comes seventh, after the share, and its serial is the first eight hex digits of
  // the UUID in capitals: 5e6f7a8b becomes 5E6F7A8B.
  EXPECT_EQ(
      column(rows("Win32_LogicalDisk"), "VolumeSerialNumber"),
      (std::vector<std::string>{"0A1B2C3D", "1A2B3C4D", kNull, kNull, kNull, kNull, "5E6F7A8B"}));
}

TEST_F(LaptopMachine, DiskDrivesInWindowsOrderWithTheirBus) {
  const auto drives = rows("Win32_DiskDrive");
  EXPECT_EQ(column(drives, "DeviceID"),
            (std::vector<std::string>{"\\\\.\\PHYSICALDRIVE0", "\\\\.\\PHYSICALDRIVE1",
                                      "\\\\.\\PHYSICALDRIVE2"}));
  // As on Windows, the SATA disk behind AHCI counts as IDE and the NVMe disk as SCSI.
  EXPECT_EQ(column(drives, "InterfaceType"), (std::vector<std::string>{"IDE", "USB", "SCSI"}));
  EXPECT_EQ(column(drives, "Model"),
            (std::vector<std::string>{"Samsung SSD 860 EVO 500GB", "SanDisk Ultra USB Device",
                                      "Samsung SSD 970 EVO Plus 1TB"}));
  // The stick's serial is null here although the same stick has one in its USB instance id.
  EXPECT_EQ(column(drives, "SerialNumber"),
            (std::vector<std::string>{"S3Z9NB0K123456A", kNull, "S4EWNX0N123456"}));
  EXPECT_EQ(column(drives, "MediaType"),
            (std::vector<std::string>{"Fixed hard disk media", "Removable Media",
                                      "Fixed hard disk media"}));
  // 976773168 sectors hold 60801 whole cylinders of 255 x 63 sectors.
  EXPECT_EQ(drives[0].at("Size"), std::to_string(60801ull * 255 * 63 * 512));
  EXPECT_EQ(column(drives, "Partitions"), (std::vector<std::string>{"1", "1", "3"}));
}

TEST_F(LaptopMachine, AssociationsLinkLettersPartitionsAndDrives) {
  const std::string server = "\\\\X1CARBON\\root\\cimv2:";
  // Both numbers count from zero, so partition(2, 1) is the second partition of PHYSICALDRIVE2.
  const auto partition = [&](int disk, int index) {
    return server + "Win32_DiskPartition.DeviceID=\"Disk #" + std::to_string(disk) +
           ", Partition #" + std::to_string(index) + "\"";
  };
  const auto letter = [&](const char* id) {
    return server + "Win32_LogicalDisk.DeviceID=\"" + id + "\"";
  };
  // Inside the quotes of a WMI object path each backslash is doubled, and the C++ literal doubles
  // it again. The DeviceID \\.\PHYSICALDRIVE0 therefore stands in the path as
  // \\\\.\\PHYSICALDRIVE0.
  const auto drive = [&](int index) {
    return server + "Win32_DiskDrive.DeviceID=\"\\\\\\\\.\\\\PHYSICALDRIVE" +
           std::to_string(index) + "\"";
  };
  // Sorted by letter, not by disk. H: is a network share without a partition, so it has no link.
  const std::vector<Row> letterLinks = {
      {{"Antecedent", partition(2, 1)}, {"Dependent", letter("C:")}},
      {{"Antecedent", partition(2, 0)}, {"Dependent", letter("D:")}},
      {{"Antecedent", partition(2, 2)}, {"Dependent", letter("E:")}},
      {{"Antecedent", partition(0, 0)}, {"Dependent", letter("F:")}},
      {{"Antecedent", partition(1, 0)}, {"Dependent", letter("G:")}}};
  EXPECT_EQ(rows("Win32_LogicalDiskToPartition"), letterLinks);
  // Sorted by drive and then by partition. The partition is the Dependent here, while in the
  // letter links it is the Antecedent.
  const std::vector<Row> driveLinks = {{{"Antecedent", drive(0)}, {"Dependent", partition(0, 0)}},
                                       {{"Antecedent", drive(1)}, {"Dependent", partition(1, 0)}},
                                       {{"Antecedent", drive(2)}, {"Dependent", partition(2, 0)}},
                                       {{"Antecedent", drive(2)}, {"Dependent", partition(2, 1)}},
                                       {{"Antecedent", drive(2)}, {"Dependent", partition(2, 2)}}};
  EXPECT_EQ(rows("Win32_DiskDriveToDiskPartition"), driveLinks);
}

TEST_F(LaptopMachine, NetworkAdaptersWithoutLoopback) {
  const std::string root = hashOf("pci0000:00");
  // DeviceID, Index and InterfaceIndex all carry the kernel's interface index. Status 7 means that
  // the medium is disconnected, and such an adapter reports the largest signed 64-bit number, 2^63
  // - 1, as its speed.
  const Row ethernet = {
      {"AdapterType", "Ethernet 802.3"},
      {"Availability", "3"},
      {"Description", "Ethernet Connection (6) I219-V"},
      {"DeviceID", "2"},
      {"Index", "2"},
      {"InterfaceIndex", "2"},
      {"MACAddress", "8C:16:45:AA:BB:CC"},
      {"Manufacturer", "Intel Corporation"},
      {"Name", "Ethernet Connection (6) I219-V"},
      {"NetConnectionID", "enp0s31f6"},
      {"NetConnectionStatus", "7"},
      {"PhysicalAdapter", "TRUE"},
      {"PNPDeviceID", "PCI\\VEN_8086&DEV_15BE&SUBSYS_229217AA&REV_30\\3&" + root + "&0&FE"},
      {"Speed", "9223372036854775807"}};
  // A Wi-Fi adapter also has the Ethernet type, as Windows shows it. It is connected, status 2,
  // but its speed is unknown, so it is null and not the placeholder of a disconnected adapter.
  const Row wireless = {
      {"AdapterType", "Ethernet 802.3"},
      {"Availability", "3"},
      {"Description", "Cannon Point-LP CNVi [Wireless-AC]"},
      {"DeviceID", "3"},
      {"Index", "3"},
      {"InterfaceIndex", "3"},
      {"MACAddress", "A0:51:0B:11:22:33"},
      {"Manufacturer", "Intel Corporation"},
      {"Name", "Cannon Point-LP CNVi [Wireless-AC]"},
      {"NetConnectionID", "wlp0s20f3"},
      {"NetConnectionStatus", "2"},
      {"PhysicalAdapter", "TRUE"},
      {"PNPDeviceID", "PCI\\VEN_8086&DEV_9DF0&SUBSYS_00348086&REV_30\\3&" + root + "&0&A3"},
      {"Speed", kNull}};
  // An interface without hardware takes its own name as its description, has no manufacturer and
  // gets a ROOT\NET id numbered from 0000.
  const Row bridge = {{"AdapterType", "Ethernet 802.3"},
                      {"Availability", "3"},
                      {"Description", "docker0"},
                      {"DeviceID", "4"},
                      {"Index", "4"},
                      {"InterfaceIndex", "4"},
                      {"MACAddress", "02:42:AC:11:00:01"},
                      {"Manufacturer", kNull},
                      {"Name", "docker0"},
                      {"NetConnectionID", "docker0"},
                      {"NetConnectionStatus", "7"},
                      {"PhysicalAdapter", "FALSE"},
                      {"PNPDeviceID", "ROOT\\NET\\0000"},
                      {"Speed", "9223372036854775807"}};
  EXPECT_EQ(rows("Win32_NetworkAdapter"), (std::vector<Row>{ethernet, wireless, bridge}));

  const auto configurations = rows("Win32_NetworkAdapterConfiguration");
  ASSERT_EQ(configurations.size(), 3u);
  // The addresses are joined in braces with IPv4 before IPv6 and without a space after the comma.
  const Row wirelessConfiguration = {{"Description", "Cannon Point-LP CNVi [Wireless-AC]"},
                                     {"DNSHostName", "x1carbon"},
                                     {"Index", "3"},
                                     {"InterfaceIndex", "3"},
                                     {"IPAddress", "{192.168.1.23,fe80::a251:bff:fe11:2233}"},
                                     {"IPEnabled", "TRUE"},
                                     {"MACAddress", "A0:51:0B:11:22:33"}};
  EXPECT_EQ(configurations[1], wirelessConfiguration);
  EXPECT_EQ(configurations[0].at("IPAddress"), kNull);
  // An adapter without an address still counts as enabled for IP.
  EXPECT_EQ(configurations[0].at("IPEnabled"), "TRUE");
  EXPECT_EQ(configurations[2].at("IPAddress"), "{172.17.0.1}");
}

TEST_F(LaptopMachine, OperatingSystemAndDrivers) {
  // Version is the numeric start of the kernel release, so 6.1.0-18-amd64 gives 6.1.0, while
  // BuildNumber keeps the whole release. The memory sizes are in KB.
  const Row system = {{"BuildNumber", "6.1.0-18-amd64"},
                      {"Caption", "Debian GNU/Linux 12 (bookworm)"},
                      {"CodeSet", "1252"},
                      {"CSDVersion", kNull},
                      {"FreePhysicalMemory", "9876543"},
                      {"TotalVisibleMemorySize", "16159096"},
                      {"Version", "6.1.0"}};
  EXPECT_EQ(rows("Win32_OperatingSystem"), std::vector<Row>{system});

  // The module folder lies inside the fake tree, so the expected paths are built from its roots
  // and not written out.
  const std::string modules = tree_.roots().modules.string();
  // Sorted by name. Facts are missing one by one: ahci has a description but no file path, and
  // ext4 has a path but no description, so its name is used again. Being a filesystem changes its
  // ServiceType, and a compressed module keeps its full .ko.xz ending.
  const std::vector<Row> drivers = {
      {{"DisplayName", "AHCI SATA low-level driver"},
       {"Name", "ahci"},
       {"PathName", kNull},
       {"ServiceType", "Kernel Driver"},
       {"Started", "TRUE"},
       {"State", "Running"}},
      {{"DisplayName", "Intel(R) PRO/1000 Network Driver"},
       {"Name", "e1000e"},
       {"PathName", modules + "/kernel/drivers/net/ethernet/intel/e1000e/e1000e.ko"},
       {"ServiceType", "Kernel Driver"},
       {"Started", "TRUE"},
       {"State", "Running"}},
      {{"DisplayName", "ext4"},
       {"Name", "ext4"},
       {"PathName", modules + "/kernel/fs/ext4/ext4.ko.xz"},
       {"ServiceType", "File System Driver"},
       {"Started", "TRUE"},
       {"State", "Running"}}};
  EXPECT_EQ(rows("Win32_SystemDriver"), drivers);
}

TEST_F(LaptopMachine, VideoControllerWithFramebufferMode) {
  // The number of colors follows from the depth, 2^32 = 4294967296 for 32 bits, which is one more
  // than a 32-bit number can hold. VideoModeDescription joins it with the width and height.
  // AdapterRAM is in bytes, here 256 MB.
  const Row video = {{"AdapterCompatibility", "Intel Corporation"},
                     {"AdapterRAM", "268435456"},
                     {"Availability", "3"},
                     {"Caption", "Intel(R) UHD Graphics 620"},
                     {"CurrentBitsPerPixel", "32"},
                     {"CurrentHorizontalResolution", "1920"},
                     {"CurrentNumberOfColors", "4294967296"},
                     {"CurrentVerticalResolution", "1080"},
                     {"Description", "Intel(R) UHD Graphics 620"},
                     {"DeviceID", "VideoController1"},
                     {"DriverVersion", "6.1.0-18-amd64"},
                     {"InstalledDisplayDrivers", "i915"},
                     {"Name", "Intel(R) UHD Graphics 620"},
                     {"PNPDeviceID", "PCI\\VEN_8086&DEV_3EA0&SUBSYS_229217AA&REV_02\\3&" +
                                         hashOf("pci0000:00") + "&0&10"},
                     {"VideoModeDescription", "1920 x 1080 x 4294967296 colors"},
                     {"VideoProcessor", "Intel(R) UHD Graphics 620"}};
  EXPECT_EQ(rows("Win32_VideoController"), std::vector<Row>{video});
}

TEST_F(LaptopMachine, SoundDeviceIsTheCodecNotTheController) {
  const std::string controller =
      "PCI\\VEN_8086&DEV_9DC8&SUBSYS_229217AA&REV_30\\3&" + hashOf("pci0000:00") + "&0&FB";
  // The codec id has the subsystem with the vendor first, 17AA2292, where the PCI id of its
  // controller has it last, 229217AA.
  const std::string id = "HDAUDIO\\FUNC_01&VEN_10EC&DEV_0257&SUBSYS_17AA2292&REV_1000\\4&" +
                         parentHash(controller) + "&0&0001";
  // StatusInfo is 3 in this class, while the device list leaves it null.
  const Row codec = {{"Caption", "Realtek ALC257"},
                     {"Description", "Realtek ALC257"},
                     {"DeviceID", id},
                     {"Manufacturer", "Realtek"},
                     {"Name", "Realtek ALC257"},
                     {"PNPDeviceID", id},
                     {"ProductName", "Realtek ALC257"},
                     {"Status", "OK"},
                     {"StatusInfo", "3"}};
  EXPECT_EQ(rows("Win32_SoundDevice"), std::vector<Row>{codec});
}

TEST_F(LaptopMachine, CodecFilesOfTheMediaFrameworks) {
  const std::string top = tree_.roots().usrLib.string();
  // The paths are given in full and in sorted order, and a library in a subfolder is found too.
  EXPECT_EQ(column(rows("Win32_CodecFile"), "Name"),
            (std::vector<std::string>{top + "/gstreamer-1.0/libgstvorbis.so",
                                      top + "/multiarch/libavcodec.so.59.37.100"}));
  EXPECT_EQ(rows("Win32_CodecFile")[0].at("ProductName"), kNull);
}

TEST_F(LaptopMachine, StorageControllersByClass) {
  const std::string root = hashOf("pci0000:00");
  const std::string ahci = "PCI\\VEN_8086&DEV_9DD3&SUBSYS_229217AA&REV_30\\3&" + root + "&0&B8";
  // An AHCI controller is listed as an IDE controller, which matches the IDE bus of the SATA disk.
  const Row ide = {{"Caption", "Cannon Point-LP SATA Controller [AHCI Mode]"},
                   {"Description", "Cannon Point-LP SATA Controller [AHCI Mode]"},
                   {"DeviceID", ahci},
                   {"Manufacturer", "Intel Corporation"},
                   {"Name", "Cannon Point-LP SATA Controller [AHCI Mode]"},
                   {"PNPDeviceID", ahci}};
  EXPECT_EQ(rows("Win32_IDEController"), std::vector<Row>{ide});
  const std::string nvme = "PCI\\VEN_144D&DEV_A808&SUBSYS_A801144D&REV_00\\4&" +
                           hashOf("pci0000:00/0000:00:1d.0") + "&0&00E8";
  // DriverName is the name of the Windows NVMe driver, not of the Linux one.
  const Row scsi = {{"Caption", "NVMe SSD Controller SM981/PM981/PM983"},
                    {"Description", "NVMe SSD Controller SM981/PM981/PM983"},
                    {"DeviceID", nvme},
                    {"DriverName", "stornvme"},
                    {"HardwareVersion", kNull},
                    {"Manufacturer", "Samsung Electronics Co Ltd"},
                    {"MaxTransferRate", kNull},
                    {"Name", "NVMe SSD Controller SM981/PM981/PM983"},
                    {"PNPDeviceID", nvme}};
  EXPECT_EQ(rows("Win32_SCSIController"), std::vector<Row>{scsi});
}

TEST_F(LaptopMachine, LinksThatLoopCostOnlyTheirOwnFact) {
  namespace fs = std::filesystem;
  const fs::path devices = tree_.top() / "sys/devices";
  // The empty parent place makes an interface without hardware, which lands under virtual/net.
  tree_.addNetworkInterface("", "veth0", {{"ifindex", "5"}, {"type", "1"}});
  // This link is called "device" and points to "device", so it leads to itself and following it
  // fails with an error instead of ending somewhere.
  fs::create_symlink("device", devices / "virtual/net/veth0/device");
  // By its name and folder this looks like a ninth partition of sda, but it cannot be resolved, so
  // the disk must keep its count of 1.
  fs::create_symlink("sda9", devices /
                                 "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/"
                                 "sda/sda9");
  // The good link has to go first: create_symlink throws when the name is already taken.
  fs::remove(devices / "pci0000:00/0000:00:02.0/graphics/fb0/device");
  fs::create_symlink("device", devices / "pci0000:00/0000:00:02.0/graphics/fb0/device");

  const auto adapters = rows("Win32_NetworkAdapter");
  EXPECT_EQ(column(adapters, "NetConnectionID"),
            (std::vector<std::string>{"enp0s31f6", "wlp0s20f3", "docker0", "veth0"}));
  // docker0 holds number 0000, so the next interface without hardware gets 0001; the looping link
  // is treated like a missing one.
  EXPECT_EQ(adapters.back().at("PNPDeviceID"), "ROOT\\NET\\0001");
  EXPECT_EQ(column(rows("Win32_DiskDrive"), "Partitions"),
            (std::vector<std::string>{"1", "1", "3"}));
  const auto video = rows("Win32_VideoController");
  ASSERT_EQ(video.size(), 1u);
  // The framebuffer can no longer be tied to the graphics card, so the mode is lost, but the
  // controller keeps its row.
  EXPECT_EQ(video[0].at("CurrentHorizontalResolution"), kNull);
}

TEST_F(LaptopMachine, EachClassIsMadeOncePerProvider) {
  // This first query makes the rows. The function added next would appear in a new reading, so
  // equal results show that the provider hands out the rows it kept.
  const auto before = rows("Win32_PnPEntity");
  tree_.addPciFunction("pci0000:00/0000:00:1f.4", 0x8086, 0x9da3, 0, 0, 0x30, 0x0c0500,
                       std::nullopt);
  EXPECT_EQ(rows("Win32_PnPEntity"), before);
}

}  // namespace
