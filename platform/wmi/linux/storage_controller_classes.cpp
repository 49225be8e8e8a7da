/*
 * Builds the instances of two WMI classes, Win32_IDEController and Win32_SCSIController, from the
 * PCI and USB devices of a LinuxMachine. Each factory at the end pairs a class definition with the
 * function that produces its rows. Two predicates over the PCI class code and programming
 * interface decide which list a PCI controller enters, and none can enter both. The SCSI list also
 * takes in USB interfaces driven by uas, and its rows carry a driver name that goes from the Linux
 * driver, through the virtio child if there is one, to a Windows service name.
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

// PCI class codes with the base class in the high byte and the subclass in the low byte, the form
// classAndSubclass() is compared with: 0x0106 is base class 01 (mass storage), subclass 06 (SATA).
constexpr std::uint16_t kScsi = 0x0100, kIde = 0x0101, kRaid = 0x0104, kAta = 0x0105,
                        kSata = 0x0106, kSas = 0x0107, kNvm = 0x0108, kUfs = 0x0109,
                        kOtherStorage = 0x0180;
// The programming interface byte is what tells a SATA controller in AHCI mode from other SATA
// controllers, which share the class code 0x0106.
constexpr std::uint8_t kAhciProgIf = 0x01;
constexpr const char* kStandardNvmeController = "Standard NVM Express Controller";

// SATA is split by programming interface: 0x0106 with interface 0x01 is listed here, 0x0106 with
// any other value by isScsiController. The two tests on kSata must stay opposites, or a SATA
// controller would appear in both classes or in neither.
bool isIdeController(const PciDevice& device) {
  const auto kind = device.classAndSubclass();
  return kind == kIde || kind == kAta || (kind == kSata && device.progIf() == kAhciProgIf);
}

bool isScsiController(const PciDevice& device) {
  const auto kind = device.classAndSubclass();
  return kind == kScsi || kind == kRaid || kind == kSas || kind == kNvm || kind == kUfs ||
         kind == kOtherStorage || (kind == kSata && device.progIf() != kAhciProgIf);
}

// A virtio function is driven by virtio-pci; the storage driver binds to its virtio child.
std::optional<std::string> storageDriver(const LinuxMachine& machine, const PciDevice& device) {
  // The optional is compared directly, so a device without a driver also returns here, with
  // nullopt.
  if (device.driver != "virtio-pci") return device.driver;
  const fs::path entry = machine.roots().sys / "bus/pci/devices" / device.slot;
  for (const auto& child : listDirectory(entry)) {
    if (child.starts_with("virtio")) {
      // The first virtio child with a bound driver wins, in the sorted order of listDirectory. For
      // a child "virtio1" whose driver link ends in "virtio_blk", the result is "virtio_blk",
      // which windowsDriverName turns into "viostor".
      if (auto driver = linkName(entry / child / "driver")) return driver;
    }
  }
  // With no bound virtio child the transport driver itself is the answer, and windowsDriverName
  // passes "virtio-pci" on unchanged.
  return device.driver;
}

// The Windows service that drives the same kind of controller.
std::optional<std::string> windowsDriverName(const std::optional<std::string>& linuxDriver) {
  // Keys are Linux driver names exactly as the "driver" link or the interface gives them; the
  // lookup is case-sensitive and makes no difference between PCI and USB drivers.
  static const std::map<std::string, std::string> kServices = {
      {"nvme", "stornvme"},       {"ahci", "storahci"},      {"virtio_blk", "viostor"},
      {"virtio_scsi", "vioscsi"}, {"mpt3sas", "LSI_SAS3"},   {"mptsas", "LSI_SAS"},
      {"vmw_pvscsi", "pvscsi"},   {"hv_storvsc", "storvsc"}, {"uas", "UASPStor"},
      {"megaraid_sas", "megasas"}};
  if (!linuxDriver) return std::nullopt;
  const auto found = kServices.find(*linuxDriver);
  // A driver without an entry keeps its Linux name, so nullopt is returned only when no driver is
  // known at all.
  return found == kServices.end() ? *linuxDriver : found->second;
}

std::vector<WmiInstance> ideControllers(const LinuxMachine& machine) {
  std::vector<WmiInstance> result;
  for (const PciDevice& device : machine.pciDevices()) {
    if (!isIdeController(device)) continue;
    // The class code alone is enough here, because isIdeController has already dropped SATA
    // controllers that are not in AHCI mode.
    const bool ahci = device.classAndSubclass() == kSata;
    const auto name = pciModel(machine, device)
                          .value_or(ahci ? "Standard SATA AHCI Controller"
                                         : "Standard Dual Channel PCI IDE Controller");
    const auto manufacturer = pciVendor(machine, device)
                                  .value_or(ahci ? "Standard SATA AHCI Controller"
                                                 : "(Standard IDE ATA/ATAPI controllers)");
    result.push_back(deviceInstance(device.instanceId, name, manufacturer));
  }
  return result;
}

std::vector<WmiInstance> scsiControllers(const LinuxMachine& machine) {
  std::vector<WmiInstance> result;
  for (const PciDevice& device : machine.pciDevices()) {
    if (!isScsiController(device)) continue;
    // Windows' own NVMe driver gives controllers it has no vendor driver for its own name.
    const bool nvme = device.classAndSubclass() == kNvm;
    const auto name = nvme ? pciModel(machine, device).value_or(kStandardNvmeController)
                           : pciDeviceName(machine, device);
    const auto manufacturer = nvme ? pciVendor(machine, device).value_or(kStandardNvmeController)
                                   : pciManufacturer(machine, device);
    WmiInstance instance = deviceInstance(device.instanceId, name, manufacturer);
    setText(instance, "DriverName", windowsDriverName(storageDriver(machine, device)));
    result.push_back(std::move(instance));
  }
  for (const UsbDevice& device : machine.usbDevices()) {
    for (const UsbInterface& interface : device.interfaces) {
      // The test is per interface, so a device with two uas interfaces gives two rows and one
      // bound to another driver gives none.
      if (interface.driver != "uas") continue;
      // functionId is filled only for composite devices. There the row must point to the function
      // that holds the interface; for a simple device the device's own instance id is the right
      // one.
      WmiInstance instance =
          deviceInstance(interface.functionId.empty() ? device.instanceId : interface.functionId,
                         std::string("USB Attached SCSI (UAS) Mass Storage Device"),
                         usbManufacturer(machine, device));
      setText(instance, "DriverName", windowsDriverName(interface.driver));
      result.push_back(std::move(instance));
    }
  }
  return result;
}

const std::vector<WmiPropertyDefinition> kControllerProperties = {
    {"Caption", CIM_STRING},      {"Description", CIM_STRING}, {"DeviceID", CIM_STRING},
    {"Manufacturer", CIM_STRING}, {"Name", CIM_STRING},        {"PNPDeviceID", CIM_STRING}};

}  // namespace

LinuxClass ideControllerClass() {
  return {classDefinition("Win32_IDEController", kControllerProperties), &ideControllers};
}

LinuxClass scsiControllerClass() {
  // Works on a copy, so the extra columns do not leak into the IDE class, which uses the same
  // shared list.
  auto properties = kControllerProperties;
  properties.push_back({"DriverName", CIM_STRING});
  properties.push_back({"HardwareVersion", CIM_STRING});
  properties.push_back({"MaxTransferRate", CIM_UINT64});
  return {classDefinition("Win32_SCSIController", properties), &scsiControllers};
}

}  // namespace platform::linuxwmi
