// USB devices as Windows lists them: named, composite devices split into their functions, one
// root hub per host controller, serials that cannot be instance ids replaced by the location.
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <boost/process/search_path.hpp>

#include <gtest/gtest.h>

#include "platform/wmi/linux/instance_ids.h"
#include "platform/wmi/linux/linux_wmi_provider.h"
#include "tests/platform/linux/fake_device_names.h"
#include "tests/platform/linux/fake_machine_tree.h"
#include "tests/platform/linux/fake_usb_bus.h"
#include "tests/platform/linux/provider_rows.h"
#include "tests/support/run_program.h"

using platform::linuxwmi::LinuxMachine;
using platform::linuxwmi::LinuxWmiProvider;
using platform::linuxwmi::parentHash;
using Generation = FakeUsbBus::Generation;

namespace {

constexpr const char* kXhci = "pci0000:00/0000:00:14.0";
constexpr const char* kUhci = "pci0000:00/0000:00:1d.0";
constexpr const char* kEhci = "pci0000:00/0000:00:1d.7";

FakeUsbInterface hid(std::uint8_t subClass = 0, std::uint8_t protocol = 0) {
  return {0x03, subClass, protocol, "usbhid"};
}

// A desktop with an xHCI controller (two Linux root hubs) and an EHCI controller with its UHCI
// companion. The devices are shaped after public "lsusb -v" listings of real machines:
// - keyboard 045e:00bb, three HID interfaces and a brace-and-dash serial: linux-usb-devel
//   mailing list (mail-archive.com, msg40078);
// - webcam 046d:0825 (video and audio functions, no strings, serial 38AAC7A0):
//   kodinerds.net attachment "c270.txt" and wikidevi "Logitech Webcam C270";
// - Bluetooth adapter 8087:0a2a and the nameless printer 0016:3513 of an unknown vendor:
//   cnblogs.com/jiftle/p/11678859.html;
// - vendor-class game pad 045e:028e: javancook.com, "Getting Information about a USB Device";
// - audio-and-HID device 2f96:0100 of a vendor the database does not know: linux-hardware.org
//   probe 6c16b9fc96 (MSI B450 TOMAHAWK);
// - EHCI with UHCI companions and the mouse 045e:0737: linux-hardware.org probe 9901032e2b
//   (Acer Aspire 8930).
// The dual serial converter 0403:6010 and the twin drives 090c:1000 sharing one serial stand
// for common devices of those kinds.
void buildDesk(const FakeMachineTree& tree) {
  tree.addPciFunction(kXhci, 0x8086, 0xa36d, 0x1462, 0x7b45, 0x10, 0x0c0330, "xhci_hcd");
  tree.addPciFunction(kUhci, 0x8086, 0x2830, 0x1025, 0x011f, 0x03, 0x0c0300, "uhci_hcd");
  tree.addPciFunction(kEhci, 0x8086, 0x2836, 0x1025, 0x011f, 0x03, 0x0c0320, "ehci-pci");
  FakeUsbBus usb(tree);
  const std::string usb1 = usb.addRootHub(kXhci, 1, Generation::kUsb2, 12);
  const std::string usb2 = usb.addRootHub(kXhci, 2, Generation::kUsb3, 6);
  usb.addRootHub(kEhci, 3, Generation::kUsb2, 8);
  const std::string usb4 = usb.addRootHub(kUhci, 4, Generation::kUsb1, 2);

  usb.addDevice(usb1 + "/1-1", {.vendor = 0x045e,
                                .product = 0x00bb,
                                .speed = "12",
                                .manufacturer = "Microsoft",
                                .productName = "Microsoft\u00ae Keyboard with Fingerprint Reader",
                                .serial = "{A4FAB6BC-B27C-E44D-9156-CDBBEA9359D3}",
                                .interfaces = {hid(1, 1), hid(), hid()}});
  usb.addDevice(usb1 + "/1-2", {.vendor = 0x046d,
                                .product = 0x0825,
                                .release = 0x0010,
                                .deviceClass = 0xef,
                                .subClass = 0x02,
                                .protocol = 0x01,
                                .serial = "38AAC7A0",
                                .interfaces = {{0x0e, 0x01, 0x00, "uvcvideo"},
                                               {0x0e, 0x02, 0x00, "uvcvideo"},
                                               {0x01, 0x01, 0x00, "snd-usb-audio"},
                                               {0x01, 0x02, 0x00, "snd-usb-audio"}}});
  usb.addDevice(usb1 + "/1-3",
                {.vendor = 0x8087,
                 .product = 0x0a2a,
                 .deviceClass = 0xe0,
                 .subClass = 0x01,
                 .protocol = 0x01,
                 .speed = "12",
                 .interfaces = {{0xe0, 0x01, 0x01, "btusb"}, {0xe0, 0x01, 0x01, "btusb"}}});
  usb.addDevice(usb1 + "/1-4", {.vendor = 0x045e,
                                .product = 0x028e,
                                .release = 0x0114,
                                .deviceClass = 0xff,
                                .subClass = 0xff,
                                .protocol = 0xff,
                                .speed = "12",
                                .interfaces = {{0xff, 0x5d, 0x01, "xpad"},
                                               {0xff, 0x5d, 0x03, std::nullopt},
                                               {0xff, 0x5d, 0x02, std::nullopt},
                                               {0xff, 0xfd, 0x13, std::nullopt}}});
  usb.addDevice(usb1 + "/1-5",
                {.vendor = 0x0016, .product = 0x3513, .interfaces = {{0x07, 0x01, 0x02}}});
  usb.addDevice(usb1 + "/1-6", {.vendor = 0x2f96,
                                .product = 0x0100,
                                .speed = "12",
                                .interfaces = {{0x01, 0x01, 0x00, "snd-usb-audio"},
                                               {0x01, 0x02, 0x00, "snd-usb-audio"},
                                               hid()}});
  usb.addDevice(usb1 + "/1-7",
                {.vendor = 0x0403,
                 .product = 0x6010,
                 .release = 0x0700,
                 .manufacturer = "FTDI",
                 .productName = "Dual RS232-HS",
                 .interfaces = {{0xff, 0xff, 0xff, "ftdi_sio"}, {0xff, 0xff, 0xff, "ftdi_sio"}}});
  for (const char* port : {"8", "9"}) {
    usb.addDevice(usb1 + "/1-" + port, {.vendor = 0x090c,
                                        .product = 0x1000,
                                        .manufacturer = "SMI Corporation",
                                        .productName = "USB DISK",
                                        .serial = "AA00000000000489",
                                        .interfaces = {{0x08, 0x06, 0x50, "usb-storage"}}});
  }
  usb.addDevice(usb2 + "/2-1", {.vendor = 0x0781,
                                .product = 0x5583,
                                .speed = "5000",
                                .serial = "AA00000000000489",
                                .interfaces = {{0x08, 0x06, 0x50, "usb-storage"}}});
  usb.addDevice(usb4 + "/4-1",
                {.vendor = 0x045e, .product = 0x0737, .speed = "1.5", .interfaces = {hid(1, 2)}});
}

// What the public USB id database says of these devices.
std::shared_ptr<FakeDeviceNames> deskNames() {
  auto names = std::make_shared<FakeDeviceNames>();
  names->usbVendors = {{0x045e, "Microsoft Corp."},
                       {0x046d, "Logitech, Inc."},
                       {0x8087, "Intel Corp."},
                       {0x0403, "Future Technology Devices International, Ltd"},
                       {0x090c, "Silicon Motion, Inc. - Taiwan (formerly Feiya Technology Corp.)"},
                       {0x0781, "SanDisk Corp."}};
  names->usbProducts = {{{0x045e, 0x00bb}, "Fingerprint Reader"},
                        {{0x045e, 0x028e}, "Xbox360 Controller"},
                        {{0x045e, 0x0737}, "Compact Optical Mouse 500"},
                        {{0x046d, 0x0825}, "Webcam C270"},
                        {{0x8087, 0x0a2a}, "Bluetooth wireless interface"},
                        {{0x0403, 0x6010}, "FT2232C/D/H Dual UART/FIFO IC"},
                        {{0x090c, 0x1000}, "Flash Drive"},
                        {{0x0781, 0x5583}, "Ultra Fit"}};
  return names;
}

std::vector<Row> usbRows(const std::vector<Row>& rows) {
  std::vector<Row> usb;
  for (const Row& row : rows) {
    if (row.at("PNPDeviceID").starts_with("USB\\")) usb.push_back(row);
  }
  return usb;
}

// The hash field Windows derives from a device's parent, here from its place under /sys.
std::string hashOf(const std::string& parentPlace) { return parentHash("devices/" + parentPlace); }

std::vector<Row> rowsOfTree(const FakeMachineTree& tree, const std::string& className,
                            std::shared_ptr<FakeDeviceNames> names) {
  const LinuxWmiProvider provider(std::make_shared<LinuxMachine>(
      tree.roots(), platform::linuxwmi::SystemQueries{}, std::move(names)));
  return rowsOf(provider, className);
}

// The USB entries of a machine with one device, on port 3 of an xHCI root hub, that the id
// database does not know.
std::vector<Row> entriesWithOneDevice(const FakeUsbDevice& device) {
  FakeMachineTree tree;
  tree.addPciFunction(kXhci, 0x8086, 0xa36d, 0, 0, 0x10, 0x0c0330, "xhci_hcd");
  FakeUsbBus usb(tree);
  usb.addDevice(usb.addRootHub(kXhci, 1, Generation::kUsb2, 4) + "/1-3", device);
  return usbRows(rowsOfTree(tree, "Win32_PnPEntity", std::make_shared<FakeDeviceNames>()));
}

class UsbDesk : public ::testing::Test {
 protected:
  UsbDesk() { buildDesk(tree_); }

  std::vector<Row> rows(const std::string& className) const {
    return rowsOfTree(tree_, className, deskNames());
  }

  FakeMachineTree tree_;
};

TEST_F(UsbDesk, EntriesNamesAndInstanceIdsAsWindowsListsThem) {
  const std::string usb1 = hashOf(std::string(kXhci) + "/usb1");
  const auto device = [&](const std::string& ids, const std::string& port) {
    return "USB\\" + ids + "\\5&" + usb1 + "&0&" + port;
  };
  const auto function = [&](const std::string& ids, const std::string& port, int number) {
    return "USB\\" + ids + "&MI_0" + std::to_string(number) + "\\6&" +
           hashOf(std::string(kXhci) + "/usb1/1-" + port) + "&0&000" + std::to_string(number);
  };
  const char* kStandard = "(Standard system devices)";
  const struct Case {
    const char* name;
    std::string id;
    std::string entryName;
    std::string manufacturer;
    std::string status;
  } cases[] = {
      {"xHCI: one root hub for both of Linux's", "USB\\ROOT_HUB30\\4&" + hashOf(kXhci) + "&0&0",
       "USB Root Hub (USB 3.0)", "(Standard USB HUBs)", "OK"},
      {"EHCI root hub", "USB\\ROOT_HUB20\\4&" + hashOf(kEhci) + "&0&0", "USB Root Hub",
       "(Standard USB Host Controller)", "OK"},
      {"UHCI root hub", "USB\\ROOT_HUB\\4&" + hashOf(kUhci) + "&0&0", "USB Root Hub",
       "(Standard USB Host Controller)", "OK"},
      {"keyboard with a serial of braces and dashes", device("VID_045E&PID_00BB", "1"),
       "Microsoft? Keyboard with Fingerprint Reader", "Microsoft", "OK"},
      {"keyboard interface 0", function("VID_045E&PID_00BB", "1", 0), "USB Input Device",
       "Microsoft", "OK"},
      {"keyboard interface 1", function("VID_045E&PID_00BB", "1", 1), "USB Input Device",
       "Microsoft", "OK"},
      {"keyboard interface 2", function("VID_045E&PID_00BB", "1", 2), "USB Input Device",
       "Microsoft", "OK"},
      {"webcam without strings, named by the database", "USB\\VID_046D&PID_0825\\38AAC7A0",
       "Webcam C270", "Logitech, Inc.", "OK"},
      {"webcam video function", function("VID_046D&PID_0825", "2", 0), "USB Video Device",
       "Logitech, Inc.", "OK"},
      {"webcam audio function", function("VID_046D&PID_0825", "2", 2), "USB Audio Device",
       "Logitech, Inc.", "OK"},
      {"Bluetooth adapter: one entry", device("VID_8087&PID_0A2A", "3"),
       "Bluetooth wireless interface", "Intel Corp.", "OK"},
      {"vendor-class device: one entry", device("VID_045E&PID_028E", "4"), "Xbox360 Controller",
       "Microsoft Corp.", "OK"},
      {"printer of an unknown vendor without strings", device("VID_0016&PID_3513", "5"),
       "USB Printing Support", kStandard, "OK"},
      {"composite device of an unknown vendor without strings", device("VID_2F96&PID_0100", "6"),
       "USB Composite Device", kStandard, "OK"},
      {"its audio function", function("VID_2F96&PID_0100", "6", 0), "USB Audio Device", kStandard,
       "OK"},
      {"its HID function", function("VID_2F96&PID_0100", "6", 2), "USB Input Device", kStandard,
       "OK"},
      {"dual serial converter", device("VID_0403&PID_6010", "7"), "Dual RS232-HS", "FTDI", "OK"},
      {"converter port A, no inbox driver", function("VID_0403&PID_6010", "7", 0),
       "Vendor Specific Class (VEN 0403 DEV 6010)", "FTDI", "OK"},
      {"converter port B", function("VID_0403&PID_6010", "7", 1),
       "Vendor Specific Class (VEN 0403 DEV 6010)", "FTDI", "OK"},
      {"first twin: a shared serial", device("VID_090C&PID_1000", "8"), "USB DISK",
       "SMI Corporation", "OK"},
      {"second twin", device("VID_090C&PID_1000", "9"), "USB DISK", "SMI Corporation", "OK"},
      {"another product with the twins' serial keeps it",
       "USB\\VID_0781&PID_5583\\AA00000000000489", "Ultra Fit", "SanDisk Corp.", "OK"},
      {"mouse behind the UHCI companion",
       "USB\\VID_045E&PID_0737\\5&" + hashOf(std::string(kUhci) + "/usb4") + "&0&1",
       "Compact Optical Mouse 500", "Microsoft Corp.", "OK"},
  };
  const auto entries = usbRows(rows("Win32_PnPEntity"));
  ASSERT_EQ(entries.size(), std::size(cases));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const Row expected = {{"Caption", c.entryName}, {"Description", c.entryName},
                          {"DeviceID", c.id},       {"Manufacturer", c.manufacturer},
                          {"Name", c.entryName},    {"PNPDeviceID", c.id},
                          {"Status", c.status},     {"StatusInfo", kNull}};
    EXPECT_EQ(entries[i], expected);
  }
}

TEST_F(UsbDesk, UsbSoundDevicesAreAlwaysNamed) {
  const auto sound = rows("Win32_SoundDevice");
  ASSERT_EQ(sound.size(), 2u);
  const std::string webcam =
      "USB\\VID_046D&PID_0825&MI_02\\6&" + hashOf(std::string(kXhci) + "/usb1/1-2") + "&0&0002";
  const Row named = {{"Caption", "Webcam C270"},
                     {"Description", "Webcam C270"},
                     {"DeviceID", webcam},
                     {"Manufacturer", "Logitech, Inc."},
                     {"Name", "Webcam C270"},
                     {"PNPDeviceID", webcam},
                     {"ProductName", "Webcam C270"},
                     {"Status", "OK"},
                     {"StatusInfo", "3"}};
  EXPECT_EQ(sound[0], named);
  EXPECT_EQ(sound[1].at("Name"), "USB Audio Device");
  EXPECT_EQ(sound[1].at("Caption"), "USB Audio Device");
  EXPECT_EQ(sound[1].at("Manufacturer"), "(Standard system devices)");
  EXPECT_EQ(sound[1].at("PNPDeviceID"), "USB\\VID_2F96&PID_0100&MI_00\\6&" +
                                            hashOf(std::string(kXhci) + "/usb1/1-6") + "&0&0000");
}

}  // namespace

// The instance part of one device on the root hub of an xHCI controller, with the serial given.
TEST(UsbInstanceIds, SerialsWindowsCannotUseGiveTheLocation) {
  const struct Case {
    const char* name;
    std::optional<std::string> serial;
    bool serialKept;
  } cases[] = {
      {"letters and digits", "4C530001231115117172", true},
      {"no serial", std::nullopt, false},
      {"empty serial", "", false},
      {"leading blank", " 4C530001", false},
      {"trailing blanks", "4C530001  ", false},
      {"blank inside", "4C53 0001", false},
      {"punctuation", "0123-4567", false},
      {"not ASCII", "4C53\u00e90001", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto entries = entriesWithOneDevice({.vendor = 0x0781,
                                               .product = 0x5583,
                                               .serial = c.serial,
                                               .interfaces = {{0x08, 0x06, 0x50, "usb-storage"}}});
    ASSERT_EQ(entries.size(), 2u);
    const std::string location = "5&" + hashOf(std::string(kXhci) + "/usb1") + "&0&3";
    EXPECT_EQ(entries[1].at("PNPDeviceID"),
              "USB\\VID_0781&PID_5583\\" + (c.serialKept ? *c.serial : location));
  }
}

// Devices that carry no strings and that the database does not know.
TEST(UsbNames, WithoutStringsOrDatabaseTheInboxDriverOrTheClassNamesTheDevice) {
  const struct Case {
    const char* name;
    FakeUsbDevice device;
    const char* expected;
  } cases[] = {
      {"vendor class",
       {.deviceClass = 0xff, .interfaces = {{0xff, 0x00, 0x00}}},
       "Vendor Specific Class (VEN 1234 DEV 5678)"},
      {"class per interface, vendor interface",
       {.interfaces = {{0xff, 0x42, 0x01}}},
       "Vendor Specific Class (VEN 1234 DEV 5678)"},
      {"class Windows has no name for", {.deviceClass = 0xdc}, "Diagnostic (VEN 1234 DEV 5678)"},
      {"class unknown to the database", {.deviceClass = 0x77}, "USB Device (VEN 1234 DEV 5678)"},
      {"no interfaces read", {}, "USB Device (VEN 1234 DEV 5678)"},
      {"mass storage", {.interfaces = {{0x08, 0x06, 0x50}}}, "USB Mass Storage Device"},
      {"attached SCSI",
       {.interfaces = {{0x08, 0x06, 0x62}}},
       "USB Attached SCSI (UAS) Mass Storage Device"},
      {"modem",
       {.deviceClass = 0x02, .subClass = 0x02, .interfaces = {{0x02, 0x02, 0x01}}},
       "USB Serial Device"},
      {"high-speed hub", {.deviceClass = 0x09, .interfaces = {{0x09}}}, "Generic USB Hub"},
      {"SuperSpeed hub",
       {.deviceClass = 0x09, .speed = "5000", .interfaces = {{0x09}}},
       "Generic SuperSpeed USB Hub"},
      {"two configurations, so no composite driver",
       {.configurations = 2, .interfaces = {{0x03}, {0x03}}},
       "USB Input Device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeUsbDevice device = c.device;
    device.vendor = 0x1234;
    device.product = 0x5678;
    const auto entries = entriesWithOneDevice(device);
    ASSERT_EQ(entries.size(), 2u);  // the root hub and the device, never its interfaces
    EXPECT_EQ(entries[1].at("Name"), c.expected);
    EXPECT_EQ(entries[1].at("Manufacturer"), "(Standard system devices)");
  }
}

// A controller that is no PCI function (a system-on-chip's) is as fast as its fastest root hub.
TEST(UsbRootHubs, APlatformControllerIsOneRootHubOfItsFastestKind) {
  FakeMachineTree tree;
  const std::string controller = "platform/soc/a6f8800.usb/a600000.dwc3/xhci-hcd.0.auto";
  tree.addDevice(controller, {}, "xhci-hcd");
  FakeUsbBus usb(tree);
  usb.addRootHub(controller, 1, Generation::kUsb2, 1);
  usb.addRootHub(controller, 2, Generation::kUsb3, 1);
  const auto entries =
      usbRows(rowsOfTree(tree, "Win32_PnPEntity", std::make_shared<FakeDeviceNames>()));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].at("PNPDeviceID"), "USB\\ROOT_HUB30\\4&" + hashOf(controller) + "&0&0");
  EXPECT_EQ(entries[0].at("Name"), "USB Root Hub (USB 3.0)");
}

// What lsusb lists: root hubs, and every other device with the interface numbers it shows.
struct UsbListing {
  std::multiset<std::string> rootHubs;  // "vvvv:pppp"
  std::multiset<std::string> devices;
  std::map<std::string, std::set<int>> interfaces;  // by "vvvv:pppp"
};

// Reads the tree form of "lsusb -tv": a line per root hub and per device interface, each
// followed by an "ID vvvv:pppp" line.
UsbListing parseLsusbTree(const std::string& text) {
  UsbListing listing;
  std::istringstream lines(text);
  std::string line, bus, device;
  int interface = -1;
  std::set<std::string> seen;
  while (std::getline(lines, line)) {
    if (const auto at = line.find("Bus "); at != std::string::npos && line.find("/:") == 0) {
      bus = line.substr(at + 4, line.find('.', at) - at - 4);
      device.clear();
      interface = -1;
    } else if (const auto dev = line.find("Dev "); dev != std::string::npos) {
      device = bus + "-" + line.substr(dev + 4, line.find(',', dev) - dev - 4);
      const auto number = line.find("If ");
      interface = number == std::string::npos ? -1 : std::stoi(line.substr(number + 3));
    } else if (const auto id = line.find("ID "); id != std::string::npos) {
      const std::string ids = line.substr(id + 3, 9);
      if (device.empty()) {
        listing.rootHubs.insert(ids);
      } else {
        if (seen.insert(device).second) listing.devices.insert(ids);
        listing.interfaces[ids].insert(interface);
      }
    }
  }
  return listing;
}

// lsusb reads /sys itself: a private mount namespace shows it the fake tree in place of /sys.
// That needs root or user namespaces; where neither is allowed, nullopt.
std::optional<ProgramResult> lsusbTreeOf(const boost::filesystem::path& sysFolder,
                                         std::string& refusal) {
  const auto unshare = boost::process::search_path("unshare");
  const auto lsusb = boost::process::search_path("lsusb");
  if (unshare.empty() || lsusb.empty()) {
    refusal = "unshare or lsusb is not installed";
    return std::nullopt;
  }
  // As root a mount namespace will do; otherwise a user namespace maps us to root in it.
  const std::vector<std::vector<std::string>> namespaces = {{"--mount"},
                                                            {"--mount", "--map-root-user"}};
  const std::string kMountRefused = "97";
  for (std::vector<std::string> arguments : namespaces) {
    arguments.insert(
        arguments.end(),
        {"sh", "-c", "mount --bind \"$1\" /sys || exit " + kMountRefused + "; exec \"$2\" -tv",
         "sh", sysFolder.string(), lsusb.string()});
    ProgramResult result = runProgram(unshare, arguments, "/");
    const bool refused = std::to_string(result.exitStatus) == kMountRefused ||
                         result.err.find("unshare failed") != std::string::npos;
    if (!refused) return result;
    refusal = result.err;
  }
  return std::nullopt;
}

std::string idsOf(const std::string& instanceId) {
  std::string ids = instanceId.substr(8, 4) + ":" + instanceId.substr(17, 4);
  for (char& c : ids) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ids;
}

TEST_F(UsbDesk, LsusbOnTheSameTreeListsTheSameDevices) {
  std::string refusal;
  const auto lsusb = lsusbTreeOf(tree_.top().string() + "/sys", refusal);
  if (!lsusb) GTEST_SKIP() << "cannot show lsusb a fake /sys here: " << refusal;
  ASSERT_EQ(lsusb->exitStatus, 0) << lsusb->err;
  const UsbListing listing = parseLsusbTree(lsusb->out);

  std::multiset<std::string> devices, rootHubs;
  std::vector<std::pair<std::string, int>> functions;
  for (const Row& entry : usbRows(rows("Win32_PnPEntity"))) {
    const std::string& id = entry.at("PNPDeviceID");
    if (id.starts_with("USB\\ROOT_HUB")) {
      rootHubs.insert(id);
    } else if (const auto mi = id.find("&MI_"); mi != std::string::npos) {
      functions.emplace_back(idsOf(id), std::stoi(id.substr(mi + 4, 2), nullptr, 16));
    } else {
      devices.insert(idsOf(id));
    }
  }
  EXPECT_EQ(devices, listing.devices) << lsusb->out;
  // Linux has a root hub per bus, two for the xHCI controller; Windows one per controller.
  EXPECT_EQ(listing.rootHubs,
            (std::multiset<std::string>{"1d6b:0001", "1d6b:0002", "1d6b:0002", "1d6b:0003"}));
  EXPECT_EQ(rootHubs.size(), 3u);
  // lsusb shows every interface; Windows lists a composite device's functions, each named after
  // the first interface of the function.
  for (const auto& [ids, number] : functions) {
    SCOPED_TRACE(ids + " MI_" + std::to_string(number));
    EXPECT_EQ(listing.interfaces.at(ids).count(number), 1u);
  }
  EXPECT_EQ(functions.size(), 9u);
}
