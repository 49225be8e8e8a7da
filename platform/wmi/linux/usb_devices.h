#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::linuxwmi {

struct UsbInterface {
  std::uint8_t number = 0;
  std::uint8_t interfaceClass = 0;
  std::optional<std::string> driver;
  std::string instanceId;  // only for interfaces of composite devices, else empty
};

struct UsbDevice {
  std::string name;  // "1-2.1", or "usb1" for a root hub
  std::filesystem::path place;
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
  std::uint16_t release = 0;  // bcdDevice
  std::uint8_t deviceClass = 0;
  std::optional<std::string> manufacturer;
  std::optional<std::string> productName;
  std::optional<std::string> serial;
  std::optional<std::string> driver;
  bool rootHub = false;
  std::vector<UsbInterface> interfaces;
  std::string instanceId;

  bool composite() const;
};

// Every device under <sysRoot>/bus/usb/devices with its interfaces, root hubs first, then in
// name order. A device whose ids cannot be read is left out.
std::vector<UsbDevice> readUsbDevices(const std::filesystem::path& sysRoot);

}  // namespace platform::linuxwmi
