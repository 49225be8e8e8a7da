#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::linuxwmi {

struct PciDevice {
  std::string slot;             // "0000:00:1f.6"
  std::filesystem::path place;  // under /sys: "devices/pci0000:00/0000:00:1d.0/0000:02:00.0"
  std::uint16_t vendor = 0;
  std::uint16_t device = 0;
  std::uint16_t subsystemVendor = 0;
  std::uint16_t subsystemDevice = 0;
  std::uint8_t revision = 0;
  std::uint32_t classCode = 0;  // class, subclass, prog-if
  std::optional<std::string> driver;
  std::string instanceId;  // PCI\VEN_..&DEV_..&SUBSYS_........&REV_..\<instance>

  std::uint16_t baseClass() const { return static_cast<std::uint16_t>(classCode >> 16); }
  std::uint16_t classAndSubclass() const { return static_cast<std::uint16_t>(classCode >> 8); }
  std::uint8_t progIf() const { return static_cast<std::uint8_t>(classCode); }
};

// Every function under <sysRoot>/bus/pci/devices, in slot order. A function whose ids cannot
// be read is left out.
std::vector<PciDevice> readPciDevices(const std::filesystem::path& sysRoot);

}  // namespace platform::linuxwmi
