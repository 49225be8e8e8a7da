#pragma once

#include <optional>
#include <string>

#include "platform/wmi/linux/linux_machine.h"

namespace platform::linuxwmi {

// The model the device reports, else the id database's; nullopt when neither has one.
std::optional<std::string> usbReportedModel(const LinuxMachine& machine, const UsbDevice& device);

// The name Windows lists the device under, never empty: the root hub's, the reported model,
// "USB Composite Device", the name Windows' inbox driver gives the device's one function, or
// "<class> (VEN vvvv DEV pppp)".
std::string usbDeviceName(const LinuxMachine& machine, const UsbDevice& device);

// The name of the composite device's function that `lead` leads: the inbox driver's name for
// its class, or "<class> (VEN vvvv DEV pppp)".
std::string usbFunctionName(const UsbDevice& device, const UsbInterface& lead);

// The manufacturer, never empty: the root hub's standard one, the device's own string, the id
// database's vendor, or "(Standard system devices)".
std::string usbManufacturer(const LinuxMachine& machine, const UsbDevice& device);

}  // namespace platform::linuxwmi
