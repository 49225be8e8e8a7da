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
  std::uint8_t subClass = 0;
  std::uint8_t protocol = 0;
  std::optional<std::string> driver;
  // For a composite device, the instance id of the function this interface belongs to
  // (USB\VID_..&PID_..&MI_..\...); empty otherwise.
  std::string functionId;
  bool leadsFunction = false;  // the first interface of its function, which Windows lists
};

// The generation of a host controller's root hub, which Windows lists once per controller.
enum class RootHubKind { kUsb1, kUsb2, kUsb3 };

struct UsbDevice {
  std::string name;  // "1-2.1", or "usb1" for a root hub
  std::filesystem::path place;
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
  std::uint16_t release = 0;  // bcdDevice
  std::uint8_t deviceClass = 0;
  std::uint8_t subClass = 0;
  std::uint8_t protocol = 0;
  std::optional<std::int64_t> configurations;  // bNumConfigurations
  std::optional<std::int64_t> speed;           // Mbit/s; low speed (1.5) reads as none
  std::optional<std::string> manufacturer;
  std::optional<std::string> productName;
  std::optional<std::string> serial;  // as the device gives it, blanks kept
  std::optional<std::string> driver;
  std::optional<RootHubKind> rootHub;
  std::vector<UsbInterface> interfaces;  // of the active configuration, by number
  std::string instanceId;

  // Whether Windows' composite driver splits the device into one entry per function.
  bool composite() const;
};

// The USB devices of <sysRoot>/bus/usb/devices as Windows lists them: one root hub per host
// controller (Linux gives an xHCI controller two), then the other devices in name order, with
// instance ids. A device whose ids cannot be read is left out.
std::vector<UsbDevice> readUsbDevices(const std::filesystem::path& sysRoot);

}  // namespace platform::linuxwmi
