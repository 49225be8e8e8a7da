#pragma once

#include <optional>
#include <string>

#include "platform/wmi/linux/linux_machine.h"

namespace platform::linuxwmi {

// Names of PCI functions as the id database gives them; nullopt when the database does not
// know the function (nothing is made up from the ids).
std::optional<std::string> pciModel(const LinuxMachine& machine, const PciDevice& device);
std::optional<std::string> pciVendor(const LinuxMachine& machine, const PciDevice& device);

// The name a PCI function is listed under, never empty: the id database's, else
// "<class> (VEN vvvv DEV dddd)".
std::string pciDeviceName(const LinuxMachine& machine, const PciDevice& device);

// The vendor's name, else "(Standard system devices)".
std::string pciManufacturer(const LinuxMachine& machine, const PciDevice& device);

// Model and vendor of the bus device at a place (a PCI function or a USB device); a USB
// device's are never empty.
struct BusDeviceNames {
  std::optional<std::string> model;
  std::optional<std::string> vendor;
};
BusDeviceNames busDeviceNames(const LinuxMachine& machine, const std::filesystem::path& place);

}  // namespace platform::linuxwmi
