#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/wmi/linux/linux_machine.h"

namespace platform::linuxwmi {

// An interface as Windows lists it among its network adapters (loopback left out).
struct NetworkAdapter {
  const NetworkInterface* interface = nullptr;
  std::string description;  // product name, or the interface name for virtual adapters
  std::string name;         // the description with " #2", " #3" ... for repeated products
  std::optional<std::string> manufacturer;
  std::string pnpDeviceId;
  bool physical = false;
};

std::vector<NetworkAdapter> networkAdapters(const LinuxMachine& machine);

}  // namespace platform::linuxwmi
