#include "platform/wmi/linux/linux_machine.h"

#include <sys/utsname.h>

#include "platform/cpuid.h"
#include "platform/wmi/linux/device_ancestor.h"
#include "platform/wmi/linux/network_namespace.h"
#include "platform/wmi/linux/sysfs_reader.h"

namespace platform::linuxwmi {

namespace fs = std::filesystem;

SystemQueries liveSystemQueries() {
  SystemQueries queries;
  queries.facts = [] {
    struct utsname names {};
    if (::uname(&names) != 0) return SystemFacts{};
    return SystemFacts{names.nodename, names.release, names.machine};
  };
  queries.space = &querySpace;
  queries.addresses = &queryInterfaceAddresses;
  queries.interfaces = &queryNamespaceInterfaces;
  queries.cpuid = [](std::uint32_t leaf, std::uint32_t subleaf) -> std::optional<CpuidRegisters> {
    // Leaves above the highest one of their range, basic or extended, read as garbage or zeros.
    constexpr std::uint32_t kExtendedRange = 0x80000000;
    if (platform::cpuid(leaf & kExtendedRange).eax < leaf) return std::nullopt;
    const auto registers = platform::cpuid(leaf, subleaf);
    return CpuidRegisters{registers.eax, registers.ebx, registers.ecx, registers.edx};
  };
  return queries;
}

std::vector<fs::path> defaultCodecFolders() {
  return {"/usr/lib/x86_64-linux-gnu/gstreamer-1.0", "/usr/lib64/gstreamer-1.0",
          "/usr/lib/gstreamer-1.0", "/usr/lib/x86_64-linux-gnu"};
}

LinuxMachine::LinuxMachine(MachineRoots roots, SystemQueries queries,
                           std::shared_ptr<const DeviceNames> names)
    : roots_(std::move(roots)), queries_(std::move(queries)), names_(std::move(names)) {}

const SystemFacts& LinuxMachine::facts() const {
  return get(facts_, [&] { return queries_.facts ? queries_.facts() : SystemFacts{}; });
}

const std::vector<PciDevice>& LinuxMachine::pciDevices() const {
  return get(pci_, [&] { return readPciDevices(roots_.sys); });
}

const std::vector<UsbDevice>& LinuxMachine::usbDevices() const {
  return get(usb_, [&] { return readUsbDevices(roots_.sys); });
}

const std::vector<HdaFunction>& LinuxMachine::hdaFunctions() const {
  return get(hda_, [&] { return readHdaFunctions(roots_.sys, pciDevices()); });
}

const DmiInfo& LinuxMachine::dmi() const {
  return get(dmi_, [&] { return readDmiInfo(roots_.sys); });
}

const CpuTopology& LinuxMachine::cpu() const {
  return get(cpu_, [&] { return readCpuTopology(roots_.proc, roots_.sys); });
}

const std::vector<DiskDrive>& LinuxMachine::diskDrives() const {
  return get(disks_, [&] { return readDiskDrives(roots_.sys, roots_.run); });
}

const std::vector<MountEntry>& LinuxMachine::mounts() const {
  return get(mounts_, [&] { return readMounts(roots_.proc); });
}

const std::vector<LetteredVolume>& LinuxMachine::volumes() const {
  return get(volumes_, [&] {
    auto volumes = assignDriveLetters(mounts());
    for (LetteredVolume& volume : volumes) {
      if (!volume.network) volume.backing = readVolumeBacking(roots_.sys, volume.mount);
    }
    return volumes;
  });
}

const std::vector<NetworkInterface>& LinuxMachine::networkInterfaces() const {
  return get(network_, [&] {
    return interfacesOfOwnNamespace(readNetworkInterfaces(roots_.sys),
                                    queries_.interfaces ? queries_.interfaces() : std::nullopt);
  });
}

const std::vector<InterfaceAddress>& LinuxMachine::addresses() const {
  return get(addresses_, [&] {
    return queries_.addresses ? queries_.addresses() : std::vector<InterfaceAddress>{};
  });
}

const std::vector<KernelModule>& LinuxMachine::kernelModules() const {
  return get(modules_, [&] {
    const fs::path modulesRoot =
        roots_.modules.empty() ? fs::path("/lib/modules") / facts().kernelRelease : roots_.modules;
    return readKernelModules(roots_.proc, roots_.sys, modulesRoot);
  });
}

std::string LinuxMachine::computerName() const {
  std::string name = facts().hostName.substr(0, facts().hostName.find('.'));
  return toUpper(name.substr(0, 15));
}

std::optional<std::string> LinuxMachine::busInstanceId(const fs::path& place) const {
  const PciDevice* pci = findAncestor(pciDevices(), place);
  const UsbDevice* usb = findAncestor(usbDevices(), place);
  // The innermost bus device wins: a USB adapter sits below its PCI host controller.
  if (usb && (!pci || usb->place.string().size() > pci->place.string().size())) {
    return usb->instanceId;
  }
  if (pci) return pci->instanceId;
  return std::nullopt;
}

}  // namespace platform::linuxwmi
