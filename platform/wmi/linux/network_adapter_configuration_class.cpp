/*
 * Presents the IP settings of each adapter as a Win32_NetworkAdapterConfiguration instance. It
 * walks the same networkAdapters() list as the adapter class and joins it with the machine's
 * addresses by interface name. Whether an adapter counts as IP enabled follows from its state and
 * those addresses, and decides in turn whether the host name is given.
 */
#include <algorithm>

#include "platform/wmi/linux/instance_values.h"
#include "platform/wmi/linux/linux_classes.h"
#include "platform/wmi/linux/network_adapters.h"

namespace platform::linuxwmi {

namespace {

// IPv4 addresses first, then IPv6, each in the order the system lists them.
std::optional<std::vector<std::string>> addressesOf(const LinuxMachine& machine,
                                                    const std::string& interface) {
  std::vector<std::string> addresses;
  // One pass per family keeps the system's order within each: a list of v6-a, v4-a, v4-b comes out
  // as v4-a, v4-b, v6-a.
  for (const bool ipv6 : {false, true}) {
    for (const InterfaceAddress& address : machine.addresses()) {
      if (address.interface == interface && address.ipv6 == ipv6) addresses.push_back(address.text);
    }
  }
  // No addresses gives nullopt and not an empty list; the caller's has_value() test depends on it.
  if (addresses.empty()) return std::nullopt;
  return addresses;
}

std::vector<WmiInstance> instances(const LinuxMachine& machine) {
  const std::string& host = machine.facts().hostName;
  // Case and length are kept, unlike in computerName(): "Build7.lab" gives "Build7".
  const std::string shortHost = host.substr(0, host.find('.'));
  std::vector<WmiInstance> result;
  for (const NetworkAdapter& adapter : networkAdapters(machine)) {
    const NetworkInterface& interface = *adapter.interface;
    const auto addresses = addressesOf(machine, interface.name);
    // Either sign is enough: an interface that is up without an address counts, and so does one
    // that is down but still holds an address.
    const bool ipEnabled = interface.administrativelyUp || addresses.has_value();
    WmiInstance instance;
    // Here Windows writes the numbered name ("... #2") that the adapter class calls Name.
    setText(instance, "Description", adapter.name);
    // The host name belongs to the whole machine, so each enabled adapter carries the same one; a
    // disabled adapter or an empty name gives nullopt.
    setText(instance, "DNSHostName",
            ipEnabled && !shortHost.empty() ? std::optional(shortHost) : std::nullopt);
    setInteger(instance, "Index", CIM_UINT32, interface.index);
    setInteger(instance, "InterfaceIndex", CIM_UINT32, interface.index);
    setTextArray(instance, "IPAddress", addresses);
    setBoolean(instance, "IPEnabled", ipEnabled);
    setText(instance, "MACAddress", interface.mac);
    result.push_back(std::move(instance));
  }
  return result;
}

}  // namespace

// IPAddress needs CIM_FLAG_ARRAY beside its element type because instances sets it with
// setTextArray.
LinuxClass networkAdapterConfigurationClass() {
  return {classDefinition("Win32_NetworkAdapterConfiguration",
                          {{"Description", CIM_STRING},
                           {"DNSHostName", CIM_STRING},
                           {"Index", CIM_UINT32},
                           {"InterfaceIndex", CIM_UINT32},
                           {"IPAddress", CIM_STRING | CIM_FLAG_ARRAY},
                           {"IPEnabled", CIM_BOOLEAN},
                           {"MACAddress", CIM_STRING}}),
          &instances};
}

}  // namespace platform::linuxwmi
