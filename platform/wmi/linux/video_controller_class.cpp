/*
 * Builds the Win32_VideoController instances of a Linux machine from its PCI devices, sysfs and
 * the console framebuffer. The exported function pairs the class definition with instances(),
 * which walks the PCI list in order and makes one instance for each display device. The name and
 * the provider helper both test basicDisplay() first, so they agree on when the basic display
 * driver stands in. The properties of the current mode are set only on the adapter that the
 * framebuffer is traced back to.
 */
#include <map>
#include <sstream>

#include "platform/wmi/linux/bus_device_names.h"
#include "platform/wmi/linux/device_ancestor.h"
#include "platform/wmi/linux/drm_outputs.h"
#include "platform/wmi/linux/instance_values.h"
#include "platform/wmi/linux/linux_classes.h"
#include "platform/wmi/linux/sysfs_reader.h"

namespace platform::linuxwmi {

namespace fs = std::filesystem;

namespace {

// The cap is 4293918720, 4 GiB less 1 MiB: a card with 8 GiB reports this figure instead of a size
// wrapped to 0.
constexpr std::uint64_t kAdapterRamCap = 0xFFF00000;  // AdapterRAM is 32 bits wide
// Bits of the third number on a line of a PCI device's resource file.
constexpr std::uint64_t kMemoryResource = 0x200;
constexpr std::uint64_t kPrefetchable = 0x2000;
constexpr const char* kStandardDisplayTypes = "(Standard display types)";

// Windows drives an adapter it has no driver for, and the Bochs/QEMU standard display that no
// vendor driver exists for, with its basic display driver.
bool basicDisplay(const PciDevice& device) { return !device.driver || device.vendor == 0x1234; }

// The driver provider Windows names for the common graphics vendors.
std::string compatibility(const LinuxMachine& machine, const PciDevice& device) {
  static const std::map<std::uint16_t, std::string> kProviders = {
      {0x10de, "NVIDIA"},
      {0x8086, "Intel Corporation"},
      {0x1002, "Advanced Micro Devices, Inc."},
      {0x15ad, "VMware, Inc."},
      {0x1af4, "Red Hat, Inc."},
      {0x1b36, "Red Hat, Inc."}};
  // Tested before the vendor table, so an NVIDIA card without a driver gets the standard types and
  // not "NVIDIA".
  if (basicDisplay(device)) return kStandardDisplayTypes;
  if (const auto found = kProviders.find(device.vendor); found != kProviders.end()) {
    return found->second;
  }
  return pciVendor(machine, device).value_or(kStandardDisplayTypes);
}

std::string adapterName(const LinuxMachine& machine, const PciDevice& device) {
  if (basicDisplay(device)) return "Microsoft Basic Display Adapter";
  const auto model = pciModel(machine, device);
  // Without a model name the generic PCI device name is used as it is, with no vendor prefix.
  if (!model) return pciDeviceName(machine, device);
  static const std::map<std::uint16_t, std::string> kPrefixes = {
      {0x10de, "NVIDIA "}, {0x8086, "Intel(R) "}, {0x1002, "AMD "}};
  const auto prefix = kPrefixes.find(device.vendor);
  return (prefix == kPrefixes.end() ? std::string() : prefix->second) + modelDisplayName(*model);
}

// Dedicated memory: what amdgpu reports, else the largest prefetchable memory window, which
// maps the whole VRAM with resizable BARs and a 256 MB aperture otherwise.
std::optional<std::int64_t> adapterRam(const fs::path& entry) {
  std::optional<std::uint64_t> bytes;
  // A figure that is absent or not above zero sends the search to the PCI memory windows instead.
  if (const auto vram = readDecimal(entry / "mem_info_vram_total"); vram && *vram > 0) {
    bytes = static_cast<std::uint64_t>(*vram);
  } else {
    std::istringstream in = textLines(entry / "resource");
    std::uint64_t start = 0, end = 0, flags = 0;
    // Each line holds start, end and flags; extraction in hex accepts their 0x prefix. The loop
    // ends at the end of the text or at the first line that does not parse.
    while (in >> std::hex >> start >> end >> flags) {
      if ((flags & kMemoryResource) && (flags & kPrefetchable) && end > start) {
        // The end address is inclusive, hence the added one: 0xE0000000 to 0xEFFFFFFF gives
        // 0x10000000 bytes, 256 MB.
        bytes = std::max(bytes.value_or(0), end - start + 1);
      }
    }
  }
  if (!bytes) return std::nullopt;
  return static_cast<std::int64_t>(std::min(*bytes, kAdapterRamCap));
}

std::optional<std::string> driverVersion(const LinuxMachine& machine, const PciDevice& device) {
  if (!device.driver) return std::nullopt;
  if (*device.driver == "nvidia") {
    // The NVIDIA module has a version of its own; when sysfs does not give it, the kernel release
    // below serves here too.
    if (auto version = readAttribute(machine.roots().sys / "module/nvidia/version")) return version;
  }
  // In-tree drivers carry the kernel's version.
  return machine.facts().kernelRelease;
}

std::vector<WmiInstance> instances(const LinuxMachine& machine) {
  const auto framebuffer = readFramebufferMode(machine.roots().sys);
  std::vector<WmiInstance> result;
  // The loop variable must stay a reference: its address is compared below with the pointer that
  // findAncestor() gives for the same list, and a copy would match nothing.
  for (const PciDevice& device : machine.pciDevices()) {
    if (device.baseClass() != 0x03) continue;
    const fs::path entry = machine.roots().sys / "bus/pci/devices" / device.slot;
    const auto name = adapterName(machine, device);
    WmiInstance instance;
    setText(instance, "AdapterCompatibility", compatibility(machine, device));
    setInteger(instance, "AdapterRAM", CIM_UINT32, adapterRam(entry));
    setInteger(instance, "Availability", CIM_UINT16, 3);
    setText(instance, "Caption", name);
    setText(instance, "Description", name);
    setText(instance, "Name", name);
    setText(instance, "VideoProcessor", name);
    // Counts the display adapters already stored, not the PCI devices passed, so the first one is
    // VideoController1 wherever it sits on the bus.
    setText(instance, "DeviceID", "VideoController" + std::to_string(result.size() + 1));
    setText(instance, "DriverVersion", driverVersion(machine, device));
    setText(instance, "InstalledDisplayDrivers", device.driver);
    setText(instance, "PNPDeviceID", device.instanceId);
    // The console framebuffer tells the mode of the adapter it draws on.
    if (framebuffer && framebuffer->devicePlace &&
        findAncestor(machine.pciDevices(), *framebuffer->devicePlace) == &device) {
      // The shift needs 64 bits, as 32 bits per pixel gives 4294967296 colors. Shifting by 64 or
      // more is undefined in C++, so such a depth yields 0.
      const std::uint64_t colors =
          framebuffer->bitsPerPixel >= 64 ? 0 : std::uint64_t{1} << framebuffer->bitsPerPixel;
      setInteger(instance, "CurrentBitsPerPixel", CIM_UINT32, framebuffer->bitsPerPixel);
      setInteger(instance, "CurrentHorizontalResolution", CIM_UINT32, framebuffer->width);
      setInteger(instance, "CurrentVerticalResolution", CIM_UINT32, framebuffer->height);
      setUint64(instance, "CurrentNumberOfColors", colors);
      setText(instance, "VideoModeDescription",
              std::to_string(framebuffer->width) + " x " + std::to_string(framebuffer->height) +
                  " x " + std::to_string(colors) + " colors");
    }
    result.push_back(std::move(instance));
  }
  return result;
}

}  // namespace

LinuxClass videoControllerClass() {
  // A value has to be stored under the type declared here, since Get on the result object answers
  // WBEM_E_TYPE_MISMATCH when the two differ.
  return {classDefinition("Win32_VideoController", {{"AdapterCompatibility", CIM_STRING},
                                                    {"AdapterRAM", CIM_UINT32},
                                                    {"Availability", CIM_UINT16},
                                                    {"Caption", CIM_STRING},
                                                    {"CurrentBitsPerPixel", CIM_UINT32},
                                                    {"CurrentHorizontalResolution", CIM_UINT32},
                                                    {"CurrentNumberOfColors", CIM_UINT64},
                                                    {"CurrentVerticalResolution", CIM_UINT32},
                                                    {"Description", CIM_STRING},
                                                    {"DeviceID", CIM_STRING},
                                                    {"DriverVersion", CIM_STRING},
                                                    {"InstalledDisplayDrivers", CIM_STRING},
                                                    {"Name", CIM_STRING},
                                                    {"PNPDeviceID", CIM_STRING},
                                                    {"VideoModeDescription", CIM_STRING},
                                                    {"VideoProcessor", CIM_STRING}}),
          &instances};
}

}  // namespace platform::linuxwmi
