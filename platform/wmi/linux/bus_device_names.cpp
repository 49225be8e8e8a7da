/*
 * Gives PCI and USB devices their display names, looking the ids up through the machine's name
 * source. pciModel() and pciVendor() may come back empty; pciDeviceName() and pciManufacturer()
 * build on them and fill the gap with fallback text. busDeviceNames() starts from a path instead
 * and leaves the gaps of a PCI function empty.
 */
#include "platform/wmi/linux/bus_device_names.h"

#include "platform/wmi/linux/device_ancestor.h"
#include "platform/wmi/linux/pci_class_names.h"
#include "platform/wmi/linux/usb_device_names.h"

namespace platform::linuxwmi {

std::optional<std::string> pciModel(const LinuxMachine& machine, const PciDevice& device) {
  return machine.names().pciDevice(device.vendor, device.device);
}

std::optional<std::string> pciVendor(const LinuxMachine& machine, const PciDevice& device) {
  const auto name = machine.names().pciVendor(device.vendor);
  if (!name) return std::nullopt;
  // `false` selects the text before the bracket: "Name [Short]" gives "Name".
  return vendorDisplayName(*name, false);
}

std::string pciDeviceName(const LinuxMachine& machine, const PciDevice& device) {
  if (auto model = pciModel(machine, device)) return *model;
  return classAndIdsName(pciClassName(device.classCode), device.vendor, device.device);
}

std::string pciManufacturer(const LinuxMachine& machine, const PciDevice& device) {
  return pciVendor(machine, device).value_or(kStandardSystemDevices);
}

BusDeviceNames busDeviceNames(const LinuxMachine& machine, const std::filesystem::path& place) {
  const PciDevice* pci = findAncestor(machine.pciDevices(), place);
  const UsbDevice* usb = findAncestor(machine.usbDevices(), place);
  // A USB device usually sits below its controller's PCI function, so both are found; the longer
  // path is the nearer device.
  if (usb && (!pci || usb->place.string().size() > pci->place.string().size())) {
    return {usbDeviceName(machine, *usb), usbManufacturer(machine, *usb)};
  }
  if (pci) return {pciModel(machine, *pci), pciVendor(machine, *pci)};
  return {};
}

}  // namespace platform::linuxwmi
