/*
 * Lists the machine's devices as Win32_PnPEntity instances: ACPI devices first, then PCI
 * functions, HD audio functions, and USB devices each followed by their functions. ACPI devices
 * are read from sysfs here, while the others come ready from the machine with their instance ids.
 * All of them pass through one helper that adds the status, which for most kinds depends on
 * whether a driver is bound.
 */
#include <map>

#include "platform/wmi/linux/bus_device_names.h"
#include "platform/wmi/linux/instance_values.h"
#include "platform/wmi/linux/linux_classes.h"
#include "platform/wmi/linux/sysfs_reader.h"
#include "platform/wmi/linux/usb_device_names.h"

namespace platform::linuxwmi {

namespace fs = std::filesystem;

namespace {

// Names Windows' inbox drivers give common ACPI devices.
const std::map<std::string, std::string>& acpiNames() {
  // Built once, on the first call. Keys are in upper case because the lookup uses the upper-cased
  // hardware id; a key with small letters would never be found.
  static const std::map<std::string, std::string> kNames = {
      {"ACPI0003", "Microsoft AC Adapter"},
      {"PNP0000", "Programmable interrupt controller"},
      {"PNP0100", "System timer"},
      {"PNP0103", "High precision event timer"},
      {"PNP0200", "Direct memory access controller"},
      {"PNP0303", "Standard PS/2 Keyboard"},
      {"PNP0501", "Communications Port"},
      {"PNP0800", "System speaker"},
      {"PNP0A03", "PCI Bus"},
      {"PNP0A08", "PCI Express Root Complex"},
      {"PNP0B00", "System CMOS/real time clock"},
      {"PNP0C01", "System board"},
      {"PNP0C02", "Motherboard resources"},
      {"PNP0C04", "Numeric data processor"},
      {"PNP0C09", "Microsoft ACPI-Compliant Embedded Controller"},
      {"PNP0C0A", "Microsoft ACPI-Compliant Control Method Battery"},
      {"PNP0C0B", "ACPI Fan"},
      {"PNP0C0C", "ACPI Power Button"},
      {"PNP0C0D", "ACPI Lid"},
      {"PNP0C0E", "ACPI Sleep Button"},
      {"PNP0C14", "Microsoft Windows Management Interface for ACPI"},
      {"PNP0F13", "PS/2 Compatible Mouse"},
  };
  return kNames;
}

WmiInstance entity(const std::string& id, const std::optional<std::string>& name,
                   const std::optional<std::string>& manufacturer, const std::string& status) {
  WmiInstance instance = deviceInstance(id, name, manufacturer);
  setText(instance, "Status", status);
  return instance;
}

// Windows flags display, network and multimedia functions that have no driver (code 28);
// bridges and system devices work without one.
std::string pciStatus(const PciDevice& device) {
  if (device.driver) return "OK";
  // The class code's top byte: 0x02 network, 0x03 display, 0x04 multimedia. A driverless network
  // card (0x020000) is "Error", a driverless bridge (0x060400) stays "OK".
  const auto base = device.baseClass();
  return base == 0x02 || base == 0x03 || base == 0x04 ? "Error" : "OK";
}

// Appends one entity for each ACPI device that has a hardware id and is not marked absent. For the
// id "PNP0C0A" with uid "1" the instance id is ACPI\PNP0C0A\1.
void addAcpiDevices(const LinuxMachine& machine, std::vector<WmiInstance>& result) {
  const fs::path folder = machine.roots().sys / "bus/acpi/devices";
  for (const auto& name : listDirectory(folder)) {
    const auto hid = readAttribute(folder / name / "hid");
    // LNX* objects are the kernel's own (system bus, processors, thermal zones).
    if (!hid || hid->empty() || hid->starts_with("LNX")) continue;
    // _STA bit 0: present.
    if (const auto status = readDecimal(folder / name / "status"); status && (*status & 1) == 0) {
      continue;
    }
    const std::string upper = toUpper(*hid);
    // The uid tells devices with the same hardware id apart; "0" takes its place when it is
    // missing or empty.
    const auto uid = readAttribute(folder / name / "uid");
    // acpiNames returns the same map each time, so this iterator may be compared with the end() of
    // a later call.
    const auto known = acpiNames().find(upper);
    // Windows lists a device that no driver names as an unknown device; its id stays in the
    // instance id.
    result.push_back(entity("ACPI\\" + upper + "\\" + (uid && !uid->empty() ? *uid : "0"),
                            known != acpiNames().end() ? known->second : "Unknown device",
                            std::string(kStandardSystemDevices), "OK"));
  }
}

std::vector<WmiInstance> instances(const LinuxMachine& machine) {
  std::vector<WmiInstance> result;
  addAcpiDevices(machine, result);
  for (const PciDevice& device : machine.pciDevices()) {
    result.push_back(entity(device.instanceId, pciDeviceName(machine, device),
                            pciManufacturer(machine, device), pciStatus(device)));
  }
  for (const HdaFunction& function : machine.hdaFunctions()) {
    // The name needs both vendor and chip; with only one of them known it stays empty, while the
    // vendor is still passed as manufacturer.
    std::optional<std::string> name;
    if (function.vendorName && function.chipName)
      name = *function.vendorName + " " + *function.chipName;
    result.push_back(
        entity(function.instanceId, name, function.vendorName, function.driver ? "OK" : "Error"));
  }
  for (const UsbDevice& device : machine.usbDevices()) {
    // Looked up once, as the device and all its functions share the manufacturer.
    const std::string manufacturer = usbManufacturer(machine, device);
    // The device itself is "OK" without a driver check; a missing driver shows on its functions
    // below.
    result.push_back(entity(device.instanceId, usbDeviceName(machine, device), manufacturer, "OK"));
    for (const UsbInterface& interface : device.interfaces) {
      // Only the interface that leads a function gets an entity, so a function made of several
      // interfaces is listed once.
      if (!interface.leadsFunction) continue;
      result.push_back(entity(interface.functionId, usbFunctionName(device, interface),
                              manufacturer, interface.driver ? "OK" : "Error"));
    }
  }
  return result;
}

}  // namespace

// Ties the property list to the function that fills it. A property set on an instance should have
// its name and type declared here.
LinuxClass pnpEntityClass() {
  return {classDefinition("Win32_PnPEntity", {{"Caption", CIM_STRING},
                                              {"Description", CIM_STRING},
                                              {"DeviceID", CIM_STRING},
                                              {"Manufacturer", CIM_STRING},
                                              {"Name", CIM_STRING},
                                              {"PNPDeviceID", CIM_STRING},
                                              {"Status", CIM_STRING},
                                              {"StatusInfo", CIM_UINT16}}),
          &instances};
}

}  // namespace platform::linuxwmi
