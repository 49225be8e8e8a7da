/*
 * Presents each entry of networkAdapters() as a Win32_NetworkAdapter instance. Names, maker and
 * device id come from the adapter entry, while index, address and link state come from the kernel
 * interface it points to. Three small helpers turn that interface's hardware type, speed and state
 * into the values WMI uses. Administrative state and carrier are separate inputs, and the helpers
 * weigh them differently.
 */
#include <limits>

#include "platform/wmi/linux/instance_values.h"
#include "platform/wmi/linux/linux_classes.h"
#include "platform/wmi/linux/network_adapters.h"

namespace platform::linuxwmi {

namespace {

// What Windows reports as the speed of an adapter whose cable or radio link is down.
constexpr std::uint64_t kDisconnectedSpeed = std::numeric_limits<std::int64_t>::max();

// A hardware type not listed gives nullopt, not a guessed medium.
std::optional<std::string> adapterType(const NetworkInterface& interface) {
  switch (interface.hardwareType) {
    case 1:
      return "Ethernet 802.3";  // Wi-Fi adapters too: their medium is 802.3
    case 512:
      return "Wide Area Network (WAN)";
    default:
      return std::nullopt;
  }
}

std::optional<std::uint64_t> speed(const NetworkInterface& interface) {
  // Carrier is tested before speedMbps, so a speed still known for an unplugged adapter is not
  // reported. The value used instead is 2^63 - 1, or 9223372036854775807.
  if (interface.carrier == false) return kDisconnectedSpeed;
  // Converts megabits to bits per second: 1000 becomes 1000000000. The cast comes before the
  // multiplication because 10000 already gives 10000000000, which does not fit 32 bits.
  if (interface.speedMbps) return static_cast<std::uint64_t>(*interface.speedMbps) * 1000000;
  return std::nullopt;
}

std::int64_t connectionStatus(const NetworkInterface& interface) {
  // Administrative state goes first, so an interface switched off reports 0 even when its carrier
  // is missing as well. speed() does not look at this flag and goes by carrier alone.
  if (!interface.administrativelyUp) return 0;  // disconnected
  if (interface.carrier == false) return 7;     // media disconnected
  return 2;                                     // connected
}

std::vector<WmiInstance> instances(const LinuxMachine& machine) {
  std::vector<WmiInstance> result;
  for (const NetworkAdapter& adapter : networkAdapters(machine)) {
    // The pointer is followed unchecked, so networkAdapters() must give each entry an interface.
    const NetworkInterface& interface = *adapter.interface;
    WmiInstance instance;
    setText(instance, "AdapterType", adapterType(interface));
    // The same for each adapter, whatever its state; NetConnectionStatus is where link changes
    // show.
    setInteger(instance, "Availability", CIM_UINT16, 3);
    setText(instance, "Description", adapter.description);
    // The kernel's interface index serves as DeviceID, Index and InterfaceIndex. The configuration
    // class uses the same number, which lets a caller pair the instances of both classes.
    setText(instance, "DeviceID", std::to_string(interface.index));
    setInteger(instance, "Index", CIM_UINT32, interface.index);
    setInteger(instance, "InterfaceIndex", CIM_UINT32, interface.index);
    setText(instance, "MACAddress", interface.mac);
    setText(instance, "Manufacturer", adapter.manufacturer);
    setText(instance, "Name", adapter.name);
    // The kernel's interface name stands in for the connection name that Windows shows to users.
    setText(instance, "NetConnectionID", interface.name);
    setInteger(instance, "NetConnectionStatus", CIM_UINT16, connectionStatus(interface));
    setBoolean(instance, "PhysicalAdapter", adapter.physical);
    setText(instance, "PNPDeviceID", adapter.pnpDeviceId);
    setUint64(instance, "Speed", speed(interface));
    result.push_back(std::move(instance));
  }
  return result;
}

}  // namespace

// The types must match the setters in instances: DeviceID is the index as text, while Index is the
// number itself.
LinuxClass networkAdapterClass() {
  return {classDefinition("Win32_NetworkAdapter", {{"AdapterType", CIM_STRING},
                                                   {"Availability", CIM_UINT16},
                                                   {"Description", CIM_STRING},
                                                   {"DeviceID", CIM_STRING},
                                                   {"Index", CIM_UINT32},
                                                   {"InterfaceIndex", CIM_UINT32},
                                                   {"MACAddress", CIM_STRING},
                                                   {"Manufacturer", CIM_STRING},
                                                   {"Name", CIM_STRING},
                                                   {"NetConnectionID", CIM_STRING},
                                                   {"NetConnectionStatus", CIM_UINT16},
                                                   {"PhysicalAdapter", CIM_BOOLEAN},
                                                   {"PNPDeviceID", CIM_STRING},
                                                   {"Speed", CIM_UINT64}}),
          &instances};
}

}  // namespace platform::linuxwmi
