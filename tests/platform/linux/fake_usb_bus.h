#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/linux/fake_machine_tree.h"

struct FakeUsbInterface {
  std::uint8_t interfaceClass = 0;
  std::uint8_t subClass = 0;
  std::uint8_t protocol = 0;
  std::optional<std::string> driver = std::nullopt;
};

struct FakeUsbDevice {
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
  std::uint16_t release = 0x0100;
  std::uint8_t deviceClass = 0;
  std::uint8_t subClass = 0;
  std::uint8_t protocol = 0;
  int configurations = 1;
  std::string speed = "480";  // Mbit/s as sysfs writes it: "1.5", "12", "480", "5000"
  std::optional<std::string> manufacturer = std::nullopt;
  std::optional<std::string> productName = std::nullopt;
  std::optional<std::string> serial = std::nullopt;  // written as given, blanks included
  std::vector<FakeUsbInterface> interfaces = {};
};

// USB devices in a fake machine tree as usbcore shows them: device and interface folders with
// their attributes, uevent and subsystem entries, bus and driver links, numbered per bus, so
// that the provider and the system's own USB tools read the same tree.
class FakeUsbBus {
 public:
  explicit FakeUsbBus(const FakeMachineTree& tree) : tree_(tree) {}

  enum class Generation { kUsb1, kUsb2, kUsb3 };
  // The root hub "usb<bus>" of the host controller at `controllerPlace` (below sys/devices).
  // Returns its place.
  std::string addRootHub(const std::string& controllerPlace, int bus, Generation generation,
                         int ports);
  // A device at `place` ("pci0000:00/0000:00:14.0/usb1/1-2"), whose last part names it.
  void addDevice(const std::string& place, const FakeUsbDevice& device);

 private:
  void addFolder(const std::string& place, const FakeMachineTree::Attributes& attributes,
                 const std::optional<std::string>& driver) const;

  const FakeMachineTree& tree_;
  std::map<int, int> devicesPerBus_;
};
