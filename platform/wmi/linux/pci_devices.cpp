/*
 * Reads the PCI functions that sysfs lists and gives each the instance id Windows would write for
 * it. Place, vendor, device and class are required; subsystem and revision fall back to zero.
 */
#include "platform/wmi/linux/pci_devices.h"

#include "platform/wmi/linux/instance_ids.h"
#include "platform/wmi/linux/sysfs_reader.h"

namespace platform::linuxwmi {

namespace fs = std::filesystem;

namespace {

// The subsystem part puts the device before the vendor: device 0x0001 of vendor 0x8086 gives
// SUBSYS_00018086. The last part comes from the function's place.
std::string pciInstanceId(const PciDevice& device) {
  return "PCI\\VEN_" + hexText(device.vendor, 4) + "&DEV_" + hexText(device.device, 4) +
         "&SUBSYS_" + hexText(device.subsystemDevice, 4) + hexText(device.subsystemVendor, 4) +
         "&REV_" + hexText(device.revision, 2) + "\\" + pciInstancePart(device.place);
}

}  // namespace

std::vector<PciDevice> readPciDevices(const fs::path& sysRoot) {
  std::vector<PciDevice> devices;
  const fs::path folder = sysRoot / "bus/pci/devices";
  for (const auto& slot : listDirectory(folder)) {
    const fs::path entry = folder / slot;
    // Entries in this folder are links; the resolved place shows where the function sits in the
    // device tree.
    const auto place = resolveUnder(sysRoot, entry);
    const auto vendor = readHex(entry / "vendor");
    const auto device = readHex(entry / "device");
    const auto classCode = readHex(entry / "class");
    if (!place || !vendor || !device || !classCode) continue;
    PciDevice pci;
    pci.slot = slot;
    pci.place = *place;
    pci.vendor = static_cast<std::uint16_t>(*vendor);
    pci.device = static_cast<std::uint16_t>(*device);
    // Functions without a subsystem give zeros, which Windows still writes as SUBSYS_00000000.
    pci.subsystemVendor =
        static_cast<std::uint16_t>(readHex(entry / "subsystem_vendor").value_or(0));
    pci.subsystemDevice =
        static_cast<std::uint16_t>(readHex(entry / "subsystem_device").value_or(0));
    pci.revision = static_cast<std::uint8_t>(readHex(entry / "revision").value_or(0));
    pci.classCode = static_cast<std::uint32_t>(*classCode);
    pci.driver = linkName(entry / "driver");
    // Must follow the assignments above, since the id is built from the place, ids and revision
    // already stored in pci.
    pci.instanceId = pciInstanceId(pci);
    devices.push_back(std::move(pci));
  }
  return devices;
}

}  // namespace platform::linuxwmi
