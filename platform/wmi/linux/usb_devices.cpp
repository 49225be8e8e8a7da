#include "platform/wmi/linux/usb_devices.h"

#include <algorithm>
#include <map>

#include "platform/wmi/linux/instance_ids.h"
#include "platform/wmi/linux/sysfs_reader.h"

namespace platform::linuxwmi {

namespace fs = std::filesystem;

namespace {

constexpr std::uint8_t kHubClass = 0x09;

bool isInterfaceName(const std::string& name) { return name.find(':') != std::string::npos; }

// Windows falls back to the location form when the serial has characters it cannot put
// into an instance id.
bool usableSerial(const std::optional<std::string>& serial) {
  if (!serial || serial->empty()) return false;
  return std::all_of(serial->begin(), serial->end(),
                     [](unsigned char c) { return c > 0x20 && c < 0x7F && c != ','; });
}

// "1-2.3" has the port 3 and hangs off the hub "1-2"; "1-2" hangs off the root hub "usb1".
std::string parentName(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot != std::string::npos) return name.substr(0, dot);
  return "usb" + name.substr(0, name.find('-'));
}

std::string portNumber(const std::string& name) {
  const auto cut = name.find_last_of(".-");
  return cut == std::string::npos ? "0" : name.substr(cut + 1);
}

std::string deviceIds(const UsbDevice& device) {
  return "VID_" + hexText(device.vendor, 4) + "&PID_" + hexText(device.product, 4);
}

std::string rootHubId(const fs::path& entry) {
  const auto speed = readDecimal(entry / "speed").value_or(0);
  if (speed >= 5000) return "USB\\ROOT_HUB30";
  if (speed >= 480) return "USB\\ROOT_HUB20";
  return "USB\\ROOT_HUB";
}

UsbInterface readInterface(const fs::path& entry) {
  UsbInterface interface;
  interface.number = static_cast<std::uint8_t>(readHex(entry / "bInterfaceNumber").value_or(0));
  interface.interfaceClass =
      static_cast<std::uint8_t>(readHex(entry / "bInterfaceClass").value_or(0));
  interface.driver = linkName(entry / "driver");
  return interface;
}

}  // namespace

bool UsbDevice::composite() const {
  return !rootHub && deviceClass != kHubClass && interfaces.size() > 1;
}

std::vector<UsbDevice> readUsbDevices(const fs::path& sysRoot) {
  const fs::path folder = sysRoot / "bus/usb/devices";
  std::vector<UsbDevice> devices;
  std::map<std::string, fs::path> interfaceEntries;
  for (const auto& name : listDirectory(folder)) {
    const fs::path entry = folder / name;
    if (isInterfaceName(name)) {
      interfaceEntries.emplace(name, entry);
      continue;
    }
    const auto place = resolveUnder(sysRoot, entry);
    const auto vendor = readHex(entry / "idVendor");
    const auto product = readHex(entry / "idProduct");
    if (!place || !vendor || !product) continue;
    UsbDevice device;
    device.name = name;
    device.place = *place;
    device.vendor = static_cast<std::uint16_t>(*vendor);
    device.product = static_cast<std::uint16_t>(*product);
    device.release = static_cast<std::uint16_t>(readHex(entry / "bcdDevice").value_or(0));
    device.deviceClass = static_cast<std::uint8_t>(readHex(entry / "bDeviceClass").value_or(0));
    device.manufacturer = readAttribute(entry / "manufacturer");
    device.productName = readAttribute(entry / "product");
    device.serial = readAttribute(entry / "serial");
    device.driver = linkName(entry / "driver");
    device.rootHub = name.starts_with("usb");
    devices.push_back(std::move(device));
  }
  std::stable_partition(devices.begin(), devices.end(),
                        [](const UsbDevice& device) { return device.rootHub; });

  // Depth grows by one per hub on the way; a root hub sits at depth 4 below its controller.
  std::map<std::string, int> depthByName;
  for (auto& device : devices) {
    if (device.rootHub) {
      depthByName[device.name] = 4;
      device.instanceId = rootHubId(folder / device.name) + "\\4&" +
                          parentHash(device.place.parent_path().string()) + "&0&0";
      continue;
    }
    const std::string parent = parentName(device.name);
    const int depth = (depthByName.count(parent) ? depthByName[parent] : 4) + 1;
    depthByName[device.name] = depth;
    const std::string hash = parentHash(device.place.parent_path().string());
    device.instanceId = "USB\\" + deviceIds(device) + "\\" +
                        (usableSerial(device.serial) ? *device.serial
                                                     : std::to_string(depth) + "&" + hash + "&0&" +
                                                           portNumber(device.name));
    for (auto it = interfaceEntries.lower_bound(device.name + ":");
         it != interfaceEntries.end() && it->first.starts_with(device.name + ":"); ++it) {
      device.interfaces.push_back(readInterface(it->second));
    }
    if (device.composite()) {
      const std::string interfaceHash = parentHash(device.place.string());
      for (auto& interface : device.interfaces) {
        interface.instanceId = "USB\\" + deviceIds(device) + "&MI_" + hexText(interface.number, 2) +
                               "\\" + std::to_string(depth + 1) + "&" + interfaceHash + "&0&" +
                               hexText(interface.number, 4);
      }
    }
  }
  return devices;
}

}  // namespace platform::linuxwmi
