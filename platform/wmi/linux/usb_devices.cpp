/*
 * Reads the USB device folder of sysfs and builds the list of devices with Windows-style instance
 * ids. readUsbDevices first sorts the entries into root hubs, devices and interfaces, then counts
 * serials, then walks the devices in name order to set depth, instance id, interfaces and
 * functions. That order matters: ids need the serial counts, depths need the parent hub's depth,
 * and composite() needs the interfaces. Root hubs are merged per controller at the end and placed
 * before the other devices.
 */
#include "platform/wmi/linux/usb_devices.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <tuple>

#include "platform/regular_file.h"
#include "platform/wmi/linux/instance_ids.h"
#include "platform/wmi/linux/sysfs_reader.h"

namespace platform::linuxwmi {

namespace fs = std::filesystem;

namespace {

constexpr std::uint8_t kAudioClass = 0x01;
constexpr std::uint8_t kCommunicationsClass = 0x02;
constexpr std::uint8_t kCdcDataClass = 0x0A;
constexpr std::uint8_t kVideoClass = 0x0E;
constexpr std::uint8_t kMiscellaneousClass = 0xEF;
// Base class and subclass only; the low byte of the full PCI class code, the programming
// interface, is cut off before the comparison.
constexpr std::uint32_t kUsbControllerClass = 0x0C03;

bool isInterfaceName(const std::string& name) { return name.find(':') != std::string::npos; }

// An absent or unreadable attribute reads as 0, and a larger number keeps only its low byte. For a
// device class, 0 also means that the class is given per interface.
std::uint8_t readByte(const fs::path& file) {
  return static_cast<std::uint8_t>(readHex(file).value_or(0));
}

// sysfs ends the string with a line end; blanks of the device's own are kept.
std::optional<std::string> readSerial(const fs::path& file) {
  auto bytes = readRegularFile(file);
  // Removes one line end at most, so blanks remain and make plainSerial refuse the serial.
  if (bytes && bytes->ends_with('\n')) bytes->pop_back();
  return bytes;
}

// Windows takes the serial as the instance part only when it is letters and digits alone.
bool plainSerial(const std::optional<std::string>& serial) {
  if (!serial || serial->empty()) return false;
  // Tests ASCII ranges instead of std::isalnum, whose answer depends on the locale.
  return std::all_of(serial->begin(), serial->end(), [](unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

// "1-2.3" has the port 3 and hangs off the hub "1-2"; "1-2" hangs off the root hub "usb1".
std::string parentName(const std::string& name) {
  // The last dot is the one to cut at: "1-2.3.4" hangs off "1-2.3". Without a dot the bus number
  // before '-' names the root hub, so "3-1" gives "usb3".
  const auto dot = name.rfind('.');
  if (dot != std::string::npos) return name.substr(0, dot);
  return "usb" + name.substr(0, name.find('-'));
}

std::string portNumber(const std::string& name) {
  // Takes what follows the last dot or dash: "1-2.3" gives "3" and "1-2" gives "2". A name with
  // neither gives "0".
  const auto cut = name.find_last_of(".-");
  return cut == std::string::npos ? "0" : name.substr(cut + 1);
}

std::string deviceIds(const UsbDevice& device) {
  return "VID_" + hexText(device.vendor, 4) + "&PID_" + hexText(device.product, 4);
}

UsbInterface readInterface(const fs::path& entry) {
  UsbInterface interface;
  interface.number = readByte(entry / "bInterfaceNumber");
  interface.interfaceClass = readByte(entry / "bInterfaceClass");
  interface.subClass = readByte(entry / "bInterfaceSubClass");
  interface.protocol = readByte(entry / "bInterfaceProtocol");
  interface.driver = linkName(entry / "driver");
  return interface;
}

std::optional<UsbDevice> readDevice(const fs::path& sysRoot, const fs::path& entry,
                                    const std::string& name) {
  // The entries under bus/usb/devices are links; the resolved place in the device tree shows what
  // a device hangs off, which the parent hashes and the grouping of root hubs depend on.
  const auto place = resolveUnder(sysRoot, entry);
  const auto vendor = readHex(entry / "idVendor");
  const auto product = readHex(entry / "idProduct");
  // Place, vendor and product are required because the instance id is made from them. The other
  // attributes may be missing and stay empty or 0.
  if (!place || !vendor || !product) return std::nullopt;
  UsbDevice device;
  device.name = name;
  device.place = *place;
  device.vendor = static_cast<std::uint16_t>(*vendor);
  device.product = static_cast<std::uint16_t>(*product);
  device.release = static_cast<std::uint16_t>(readHex(entry / "bcdDevice").value_or(0));
  device.deviceClass = readByte(entry / "bDeviceClass");
  device.subClass = readByte(entry / "bDeviceSubClass");
  device.protocol = readByte(entry / "bDeviceProtocol");
  device.configurations = readDecimal(entry / "bNumConfigurations");
  device.speed = readDecimal(entry / "speed");
  device.manufacturer = readAttribute(entry / "manufacturer");
  device.productName = readAttribute(entry / "product");
  device.serial = readSerial(entry / "serial");
  device.driver = linkName(entry / "driver");
  return device;
}

std::optional<RootHubKind> controllerKind(const fs::path& sysRoot, const fs::path& controller) {
  const auto code = readHex(sysRoot / controller / "class");
  // For a class file holding 0x0c0330 the shift gives 0x0C03, a USB controller, and the low byte
  // 0x30 then selects xHCI. A controller without a class file, or of another class, gives nullopt,
  // and the callers turn to the speed.
  if (!code || (*code >> 8) != kUsbControllerClass) return std::nullopt;
  switch (*code & 0xFF) {
    case 0x00:  // UHCI
    case 0x10:  // OHCI
      return RootHubKind::kUsb1;
    case 0x20:  // EHCI
      return RootHubKind::kUsb2;
    case 0x30:  // xHCI
      return RootHubKind::kUsb3;
  }
  return std::nullopt;
}

RootHubKind kindBySpeed(const UsbDevice& rootHub) {
  // Used where the controller does not tell its kind. 480 Mbit/s gives kUsb2 and 5000 or more
  // kUsb3; a missing speed counts as 0 and gives kUsb1.
  const auto speed = rootHub.speed.value_or(0);
  return speed >= 5000 ? RootHubKind::kUsb3
                       : (speed >= 480 ? RootHubKind::kUsb2 : RootHubKind::kUsb1);
}

std::string rootHubEnumeratorId(RootHubKind kind) {
  switch (kind) {
    case RootHubKind::kUsb3:
      return "USB\\ROOT_HUB30";
    case RootHubKind::kUsb2:
      return "USB\\ROOT_HUB20";
    case RootHubKind::kUsb1:
      break;
  }
  return "USB\\ROOT_HUB";
}

// Linux gives an xHCI controller one root hub per generation; Windows one per controller, of
// the controller's kind. A PCI controller says its kind; another is as fast as its fastest hub.
std::vector<UsbDevice> rootHubsPerController(const fs::path& sysRoot,
                                             std::vector<UsbDevice> rootHubs) {
  std::vector<UsbDevice> kept;
  for (UsbDevice& hub : rootHubs) {
    // A root hub's folder lies directly in its controller's, so two hubs with the same parent path
    // belong to one controller: ".../usb1" and ".../usb2" are merged into the one met first.
    const fs::path controller = hub.place.parent_path();
    const auto same = std::find_if(kept.begin(), kept.end(), [&](const UsbDevice& other) {
      return other.place.parent_path() == controller;
    });
    if (same == kept.end()) {
      // The kind has to be set before the move, since hub is emptied by it. A hub is only added to
      // kept with its kind known, which lets the code below dereference rootHub.
      hub.rootHub = controllerKind(sysRoot, controller).value_or(kindBySpeed(hub));
      kept.push_back(std::move(hub));
    } else if (!controllerKind(sysRoot, controller)) {
      // std::max relies on the enumerators of RootHubKind standing in ascending order. With hubs
      // of 480 and 5000 Mbit/s on one controller, the kept one rises from kUsb2 to kUsb3.
      same->rootHub = std::max(*same->rootHub, kindBySpeed(hub));
    }
  }
  // Ids are made in a second pass because they contain the kind, which a later hub of the same
  // controller may still raise.
  for (UsbDevice& hub : kept) {
    // A root hub sits at depth 4 below its controller.
    hub.instanceId = rootHubEnumeratorId(*hub.rootHub) + "\\4&" +
                     parentHash(hub.place.parent_path().string()) + "&0&0";
  }
  return kept;
}

// Windows' composite driver keeps the streaming and data interfaces of a class with the control
// interface before them, as interface associations group them.
bool joinsFunction(const UsbInterface& lead, const UsbInterface& next) {
  switch (lead.interfaceClass) {
    case kAudioClass:
      // Audio subclasses 02 and 03 are streaming and MIDI streaming. Another audio control
      // interface (01) does not join and so starts a function of its own.
      return next.interfaceClass == kAudioClass && (next.subClass == 0x02 || next.subClass == 0x03);
    case kVideoClass:
      return next.interfaceClass == kVideoClass && next.subClass == 0x02;
    case kCommunicationsClass:
      return next.interfaceClass == kCdcDataClass;
  }
  return false;
}

// Expects the interfaces sorted by number, as a function is a run of neighbours. The hash is taken
// from the device's own place, since the device is the parent of its functions. At depth 5, a
// function led by interface 2 gets an id ending in "&MI_02\6&<hash>&0&0002".
void assignFunctions(UsbDevice& device, int depth) {
  const std::string hash = parentHash(device.place.string());
  // Points into device.interfaces, so nothing may be added to that vector during the loop.
  const UsbInterface* lead = nullptr;
  for (UsbInterface& interface : device.interfaces) {
    // Compares with the lead, not with the interface just before, so a control interface can
    // collect several streaming interfaces in a row. One that does not join ends the run.
    if (lead && joinsFunction(*lead, interface)) {
      interface.functionId = lead->functionId;
      continue;
    }
    interface.leadsFunction = true;
    interface.functionId = "USB\\" + deviceIds(device) + "&MI_" + hexText(interface.number, 2) +
                           "\\" + std::to_string(depth + 1) + "&" + hash + "&0&" +
                           hexText(interface.number, 4);
    lead = &interface;
  }
}

}  // namespace

bool UsbDevice::composite() const {
  // EF/02/01 is the code of devices that group interfaces by association descriptors; like class
  // 0, it leaves the real class to the interfaces.
  const bool classPerInterface = deviceClass == 0x00 || (deviceClass == kMiscellaneousClass &&
                                                         subClass == 0x02 && protocol == 0x01);
  // The kernel always writes bNumConfigurations; a tree without it has the usual one.
  return !rootHub && classPerInterface && configurations.value_or(1) == 1 && interfaces.size() > 1;
}

std::vector<UsbDevice> readUsbDevices(const fs::path& sysRoot) {
  const fs::path folder = sysRoot / "bus/usb/devices";
  std::vector<UsbDevice> rootHubs, devices;
  std::map<std::string, fs::path> interfaceEntries;
  for (const auto& name : listDirectory(folder)) {
    if (isInterfaceName(name)) {
      interfaceEntries.emplace(name, folder / name);
    } else if (auto device = readDevice(sysRoot, folder / name, name)) {
      (name.starts_with("usb") ? rootHubs : devices).push_back(std::move(*device));
    }
  }

  // A serial two devices of the same product share cannot tell them apart.
  std::map<std::tuple<std::uint16_t, std::uint16_t, std::string>, int> serialUses;
  for (const auto& device : devices) {
    // Counted over all devices before the first id is made; otherwise the first of two twins would
    // take the shared serial as unique.
    if (device.serial) ++serialUses[{device.vendor, device.product, *device.serial}];
  }

  // Depth grows by one per hub on the way from the root hub at depth 4.
  std::map<std::string, int> depthByName;
  for (auto& device : devices) {
    const std::string parent = parentName(device.name);
    // A parent that is not in the map is taken as the root hub at depth 4. So "1-2" gets 5 and
    // "1-2.3" behind it gets 6. This needs "1-2" to be handled first, which the sorted names
    // ensure, as a prefix sorts before its extensions.
    const int depth = (depthByName.count(parent) ? depthByName[parent] : 4) + 1;
    depthByName[device.name] = depth;
    // plainSerial comes first because it also guards the dereference of the serial on the next
    // line.
    const bool serialUsable = plainSerial(device.serial) &&
                              serialUses[{device.vendor, device.product, *device.serial}] == 1;
    // A usable serial "AB12" of device 1234:5678 gives "USB\VID_1234&PID_5678\AB12". Without one,
    // the last part is made from the position: for "1-2" it is "5&<hash>&0&2", which changes when
    // the device is moved to another port.
    device.instanceId = "USB\\" + deviceIds(device) + "\\" +
                        (serialUsable ? *device.serial
                                      : std::to_string(depth) + "&" +
                                            parentHash(device.place.parent_path().string()) +
                                            "&0&" + portNumber(device.name));
    // Names with the same prefix lie together in the sorted map, so the scan starts at the first
    // and stops after the last. The colon is part of the prefix: "1-2:" finds "1-2:1.0" but not
    // "1-2.1:1.0", which belongs to a device behind the hub.
    for (auto it = interfaceEntries.lower_bound(device.name + ":");
         it != interfaceEntries.end() && it->first.starts_with(device.name + ":"); ++it) {
      device.interfaces.push_back(readInterface(it->second));
    }
    // Name order is not number order: "1-2:1.10" comes before "1-2:1.2" in the map. Both the
    // grouping into functions and the naming after the first interface need the numbers ascending.
    std::sort(device.interfaces.begin(), device.interfaces.end(),
              [](const UsbInterface& a, const UsbInterface& b) { return a.number < b.number; });
    // For other devices functionId stays empty and leadsFunction false, which readers of the list
    // take as a sign to use the device's own instance id.
    if (device.composite()) assignFunctions(device, depth);
  }

  std::vector<UsbDevice> result = rootHubsPerController(sysRoot, std::move(rootHubs));
  std::move(devices.begin(), devices.end(), std::back_inserter(result));
  return result;
}

}  // namespace platform::linuxwmi
