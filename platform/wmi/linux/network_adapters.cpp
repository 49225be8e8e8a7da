/*
 * Turns the machine's network interfaces, loopback aside, into Windows-style adapters. An
 * interface with a bus device takes its names and id from there; the others keep the interface
 * name and get a made-up id.
 */
#include "platform/wmi/linux/network_adapters.h"

#include <map>

#include "platform/wmi/linux/bus_device_names.h"
#include "platform/wmi/linux/sysfs_reader.h"

namespace platform::linuxwmi {

std::vector<NetworkAdapter> networkAdapters(const LinuxMachine& machine) {
  std::vector<NetworkAdapter> adapters;
  std::map<std::string, int> seen;
  int virtualCount = 0;
  for (const NetworkInterface& interface : machine.networkInterfaces()) {
    if (interface.loopback()) continue;
    NetworkAdapter adapter;
    adapter.interface = &interface;
    adapter.description = interface.name;
    std::optional<std::string> busId;
    if (interface.devicePlace) {
      busId = machine.busInstanceId(*interface.devicePlace);
      const auto names = busDeviceNames(machine, *interface.devicePlace);
      if (names.model) adapter.description = *names.model;
      adapter.manufacturer = names.vendor;
    }
    adapter.physical = busId.has_value();
    // Bridges, tunnels and other software adapters are root-enumerated on Windows.
    adapter.pnpDeviceId = busId ? *busId : "ROOT\\NET\\" + hexText(virtualCount++, 4);
    // A new map entry starts at 0, so the first "X" counts 1 and keeps its name, and the second
    // becomes "X #2".
    const int count = ++seen[adapter.description];
    adapter.name =
        count == 1 ? adapter.description : adapter.description + " #" + std::to_string(count);
    adapters.push_back(std::move(adapter));
  }
  return adapters;
}

}  // namespace platform::linuxwmi
