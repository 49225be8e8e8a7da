#include "tests/platform/linux/fake_usb_bus.h"

#include <cstdio>
#include <filesystem>

namespace {

std::string hex(unsigned number, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*x", digits, number);
  return text;
}

std::string deviceEvent(int bus, int number) {
  char text[128];
  std::snprintf(text, sizeof text,
                "MAJOR=189\nMINOR=%d\nDEVNAME=bus/usb/%03d/%03d\nDEVTYPE=usb_device\nDRIVER=usb",
                (bus - 1) * 128 + number - 1, bus, number);
  return text;
}

std::string usbVersion(const std::string& speed) {
  if (speed == "5000" || speed == "10000" || speed == "20000") return " 3.00";
  return speed == "480" ? " 2.00" : " 1.10";
}

}  // namespace

std::string FakeUsbBus::addRootHub(const std::string& controllerPlace, int bus,
                                   Generation generation, int ports) {
  static const struct {
    std::uint16_t product;
    std::uint8_t protocol;
    const char* speed;
    const char* name;
  } kHubs[] = {{0x0001, 0x00, "12", "UHCI Host Controller"},
               {0x0002, 0x01, "480", "EHCI Host Controller"},
               {0x0003, 0x03, "5000", "xHCI Host Controller"}};
  const auto& hub = kHubs[static_cast<int>(generation)];
  const std::string place = controllerPlace + "/usb" + std::to_string(bus);
  FakeUsbDevice device;
  device.vendor = 0x1d6b;
  device.product = hub.product;
  device.release = 0x0601;
  device.deviceClass = 0x09;
  device.protocol = hub.protocol;
  device.speed = hub.speed;
  device.manufacturer = "Linux 6.1.0-18-amd64 hcd";
  device.productName = hub.name;
  // The kernel gives a root hub its controller's bus address as the serial.
  device.serial = std::filesystem::path(controllerPlace).filename().string();
  device.interfaces = {{0x09, 0x00, 0x00, "hub"}};
  addDevice(place, device);
  tree_.write("sys/devices/" + place + "/maxchild", std::to_string(ports));
  return place;
}

void FakeUsbBus::addDevice(const std::string& place, const FakeUsbDevice& device) {
  const std::string name = std::filesystem::path(place).filename().string();
  const bool rootHub = name.starts_with("usb");
  const int bus = std::stoi(rootHub ? name.substr(3) : name.substr(0, name.find('-')));
  const int number = ++devicesPerBus_[bus];
  FakeMachineTree::Attributes attributes = {
      {"idVendor", hex(device.vendor, 4)},
      {"idProduct", hex(device.product, 4)},
      {"bcdDevice", hex(device.release, 4)},
      {"bDeviceClass", hex(device.deviceClass, 2)},
      {"bDeviceSubClass", hex(device.subClass, 2)},
      {"bDeviceProtocol", hex(device.protocol, 2)},
      {"bMaxPacketSize0", "64"},
      {"bNumConfigurations", std::to_string(device.configurations)},
      {"bNumInterfaces",
       (device.interfaces.size() < 10 ? " " : "") + std::to_string(device.interfaces.size())},
      {"bConfigurationValue", "1"},
      {"bmAttributes", "a0"},
      {"bMaxPower", "100mA"},
      {"configuration", ""},
      {"speed", device.speed},
      {"version", usbVersion(device.speed)},
      {"busnum", std::to_string(bus)},
      {"devnum", std::to_string(number)},
      {"devpath", rootHub ? "0" : name.substr(name.find('-') + 1)},
      {"maxchild", "0"},
      {"rx_lanes", "1"},
      {"tx_lanes", "1"},
      {"uevent", deviceEvent(bus, number)}};
  if (device.manufacturer) attributes["manufacturer"] = *device.manufacturer;
  if (device.productName) attributes["product"] = *device.productName;
  addFolder(place, attributes, std::string("usb"));
  if (device.serial) tree_.writeBytes("sys/devices/" + place + "/serial", *device.serial + "\n");

  for (std::size_t index = 0; index < device.interfaces.size(); ++index) {
    const FakeUsbInterface& interface = device.interfaces[index];
    const std::string interfaceName =
        (rootHub ? name.substr(3) + "-0" : name) + ":1." + std::to_string(index);
    addFolder(place + "/" + interfaceName,
              {{"bInterfaceNumber", hex(static_cast<unsigned>(index), 2)},
               {"bAlternateSetting", " 0"},
               {"bInterfaceClass", hex(interface.interfaceClass, 2)},
               {"bInterfaceSubClass", hex(interface.subClass, 2)},
               {"bInterfaceProtocol", hex(interface.protocol, 2)},
               {"bNumEndpoints", "01"},
               {"uevent", "DEVTYPE=usb_interface"}},
              interface.driver);
  }
}

void FakeUsbBus::addFolder(const std::string& place, const FakeMachineTree::Attributes& attributes,
                           const std::optional<std::string>& driver) const {
  tree_.addUsbDevice(place, attributes, driver);
  tree_.link("sys/devices/" + place + "/subsystem", "sys/bus/usb");
}
