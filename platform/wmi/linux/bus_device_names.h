#pragma once

#include <optional>
#include <string>

#include "platform/wmi/linux/linux_machine.h"

namespace platform::linuxwmi {

// Names of bus devices as the id databases give them; nullopt when the database does not
// know the device (nothing is made up from the ids).
std::optional<std::string> pciModel(const LinuxMachine& machine, const PciDevice& device);
std::optional<std::string> pciVendor(const LinuxMachine& machine, const PciDevice& device);
// The device's own strings first, then the database.
std::optional<std::string> usbModel(const LinuxMachine& machine, const UsbDevice& device);
std::optional<std::string> usbVendor(const LinuxMachine& machine, const UsbDevice& device);

// Model and vendor of the bus device at a place (a PCI function or a USB device).
struct BusDeviceNames {
  std::optional<std::string> model;
  std::optional<std::string> vendor;
};
BusDeviceNames busDeviceNames(const LinuxMachine& machine, const std::filesystem::path& place);

}  // namespace platform::linuxwmi
