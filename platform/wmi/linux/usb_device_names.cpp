/*
 * Works out the names and manufacturers under which USB devices and their functions are listed. A
 * device goes through a chain of sources, from root hub and reported model to composite and hub
 * names and then a name by class, and the first that answers wins, so the order of the tests is
 * part of the result. Class names come from the inbox driver table, else from a class name with
 * the vendor and product ids. Functions of a composite device use the last step alone, with the
 * class of their lead interface.
 */
#include "platform/wmi/linux/usb_device_names.h"

#include <cstdint>
#include <map>

#include "platform/wmi/linux/device_names.h"

namespace platform::linuxwmi {

namespace {

constexpr std::uint8_t kHubClass = 0x09;
// In Mbit/s, the unit of UsbDevice::speed it is compared with.
constexpr std::int64_t kSuperSpeed = 5000;

// Names Windows' inbox drivers give the functions they bind, by the class, subclass and protocol
// they match (a missing subclass or protocol matches any).
struct InboxDriverName {
  std::uint8_t interfaceClass;
  std::optional<std::uint8_t> subClass;
  std::optional<std::uint8_t> protocol;
  const char* name;
};
// Searched from top to bottom with the first match winning, so a narrow entry must stand before a
// broad one of the same class. Class 08, subclass 06, protocol 62 finds the UAS name; with
// protocol 50 it falls through to "USB Mass Storage Device".
constexpr InboxDriverName kInboxDriverNames[] = {
    {0x01, {}, {}, "USB Audio Device"},
    {0x02, 0x02, {}, "USB Serial Device"},
    {0x03, {}, {}, "USB Input Device"},
    {0x07, {}, {}, "USB Printing Support"},
    {0x08, 0x06, 0x62, "USB Attached SCSI (UAS) Mass Storage Device"},
    {0x08, {}, {}, "USB Mass Storage Device"},
    {0x0B, {}, {}, "Microsoft Usbccid Smartcard Reader (WUDF)"},
    {0x0E, {}, {}, "USB Video Device"},
    {0xE0, 0x01, 0x01, "Generic Bluetooth Adapter"},
};

// The class names of the public USB id database.
const std::map<std::uint8_t, std::string>& classNames() {
  static const std::map<std::uint8_t, std::string> kNames = {
      {0x01, "Audio"},
      {0x02, "Communications"},
      {0x03, "Human Interface Device"},
      {0x05, "Physical Interface Device"},
      {0x06, "Imaging"},
      {0x07, "Printer"},
      {0x08, "Mass Storage"},
      {0x09, "Hub"},
      {0x0A, "CDC Data"},
      {0x0B, "Chip/SmartCard"},
      {0x0D, "Content Security"},
      {0x0E, "Video"},
      {0x0F, "Personal Healthcare"},
      {0x10, "Audio/Video"},
      {0x11, "Billboard"},
      {0x12, "Type-C Bridge"},
      {0xDC, "Diagnostic"},
      {0xE0, "Wireless"},
      {0xEF, "Miscellaneous Device"},
      {0xFE, "Application Specific Interface"},
      {0xFF, "Vendor Specific Class"},
  };
  return kNames;
}

std::optional<std::string> inboxDriverName(std::uint8_t interfaceClass, std::uint8_t subClass,
                                           std::uint8_t protocol) {
  for (const auto& entry : kInboxDriverNames) {
    // A missing subclass or protocol is replaced by the very value being tested, so that
    // comparison is always true. The entry for 02/02 therefore matches with any protocol, but
    // 02/06 matches nothing in the table.
    if (entry.interfaceClass == interfaceClass && entry.subClass.value_or(subClass) == subClass &&
        entry.protocol.value_or(protocol) == protocol) {
      return entry.name;
    }
  }
  return std::nullopt;
}

// The last resort for a name: a class code missing from classNames() becomes "USB Device", and the
// ids are added so that unlike products stay distinguishable.
std::string fallbackName(const UsbDevice& device, std::uint8_t interfaceClass) {
  const auto known = classNames().find(interfaceClass);
  return classAndIdsName(known == classNames().end() ? std::string("USB Device") : known->second,
                         device.vendor, device.product);
}

}  // namespace

std::optional<std::string> usbReportedModel(const LinuxMachine& machine, const UsbDevice& device) {
  // readDevice can store an empty string for a blank attribute, so empty counts as missing and the
  // id database is asked.
  if (device.productName && !device.productName->empty()) return device.productName;
  return machine.names().usbProduct(device.vendor, device.product);
}

std::string usbDeviceName(const LinuxMachine& machine, const UsbDevice& device) {
  // Must come first: a root hub may report a product string of its own, which would otherwise be
  // taken as its name.
  if (device.rootHub) {
    return *device.rootHub == RootHubKind::kUsb3 ? "USB Root Hub (USB 3.0)" : "USB Root Hub";
  }
  if (const auto model = usbReportedModel(machine, device)) return *model;
  if (device.composite()) return "USB Composite Device";
  if (device.deviceClass == kHubClass) {
    // A missing speed counts as 0 and gives the plain hub name.
    return device.speed.value_or(0) >= kSuperSpeed ? "Generic SuperSpeed USB Hub"
                                                   : "Generic USB Hub";
  }
  // A device whose class is given per interface is named after its first interface.
  if (device.deviceClass == 0x00 && !device.interfaces.empty()) {
    // Composite devices have returned above, and the interfaces are sorted by number, so front()
    // is the lowest-numbered one whatever order they were read in.
    return usbFunctionName(device, device.interfaces.front());
  }
  // Reached with a class code given at device level, or with class 0 and no interfaces. The latter
  // finds no entry in either table and is called "USB Device" with its ids.
  return inboxDriverName(device.deviceClass, device.subClass, device.protocol)
      .value_or(fallbackName(device, device.deviceClass));
}

std::string usbFunctionName(const UsbDevice& device, const UsbInterface& lead) {
  return inboxDriverName(lead.interfaceClass, lead.subClass, lead.protocol)
      .value_or(fallbackName(device, lead.interfaceClass));
}

std::string usbManufacturer(const LinuxMachine& machine, const UsbDevice& device) {
  if (device.rootHub) {
    return *device.rootHub == RootHubKind::kUsb3 ? "(Standard USB HUBs)"
                                                 : "(Standard USB Host Controller)";
  }
  // As with the model, an empty string from the device does not count, and the vendor id is looked
  // up instead.
  if (device.manufacturer && !device.manufacturer->empty()) return *device.manufacturer;
  return machine.names().usbVendor(device.vendor).value_or(kStandardSystemDevices);
}

}  // namespace platform::linuxwmi
