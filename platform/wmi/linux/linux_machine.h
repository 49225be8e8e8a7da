#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/wmi/linux/block_devices.h"
#include "platform/wmi/linux/cpu_topology.h"
#include "platform/wmi/linux/cpuid_query.h"
#include "platform/wmi/linux/device_names.h"
#include "platform/wmi/linux/dmi_info.h"
#include "platform/wmi/linux/hda_codecs.h"
#include "platform/wmi/linux/kernel_modules.h"
#include "platform/wmi/linux/mounts.h"
#include "platform/wmi/linux/network_interfaces.h"
#include "platform/wmi/linux/pci_devices.h"
#include "platform/wmi/linux/usb_devices.h"

namespace platform::linuxwmi {

// Where the provider reads the machine; a test points these into a fake tree.
struct MachineRoots {
  std::filesystem::path sys = "/sys";
  std::filesystem::path proc = "/proc";
  std::filesystem::path run = "/run";         // udev database
  std::filesystem::path etc = "/etc";         // os-release
  std::filesystem::path usrLib = "/usr/lib";  // os-release fallback
  std::filesystem::path modules;  // /lib/modules/<release>; empty: derived from the release
  std::vector<std::filesystem::path> codecFolders;  // media framework plugin folders
};

// What the kernel answers rather than a file; a test gives fixed values.
struct SystemFacts {
  std::string hostName;       // as the system gives it, possibly with a domain
  std::string kernelRelease;  // "6.1.0-18-amd64"
  std::string machine;        // "x86_64"
};

struct SystemQueries {
  std::function<SystemFacts()> facts;
  SpaceQuery space;
  std::function<std::vector<InterfaceAddress>()> addresses;
  // The interfaces of the process's own network namespace, whose addresses `addresses` gives;
  // may be empty, and then /sys names the interfaces.
  std::function<std::optional<std::vector<NetworkInterface>>()> interfaces;
  CpuidQuery cpuid;  // may be empty
};

// The live system's answers.
SystemQueries liveSystemQueries();
// The codec folders of this architecture's media frameworks.
std::vector<std::filesystem::path> defaultCodecFolders();

// The sources of one machine, each read on first use and kept, so that several classes and
// several queries share one reading.
class LinuxMachine {
 public:
  LinuxMachine(MachineRoots roots, SystemQueries queries, std::shared_ptr<const DeviceNames> names);

  const MachineRoots& roots() const { return roots_; }
  const SystemQueries& queries() const { return queries_; }
  const DeviceNames& names() const { return *names_; }

  const SystemFacts& facts() const;
  const std::vector<PciDevice>& pciDevices() const;
  const std::vector<UsbDevice>& usbDevices() const;
  const std::vector<HdaFunction>& hdaFunctions() const;
  const DmiInfo& dmi() const;
  const CpuTopology& cpu() const;
  const std::vector<DiskDrive>& diskDrives() const;
  const std::vector<MountEntry>& mounts() const;
  const std::vector<LetteredVolume>& volumes() const;
  const std::vector<NetworkInterface>& networkInterfaces() const;
  const std::vector<InterfaceAddress>& addresses() const;
  const std::vector<KernelModule>& kernelModules() const;

  // The NetBIOS-style computer name: host name up to the first dot, upper case, 15 characters.
  std::string computerName() const;
  // The Windows instance id of the bus device at `place` (a PCI function or USB device);
  // nullopt when it is on neither bus.
  std::optional<std::string> busInstanceId(const std::filesystem::path& place) const;

 private:
  template <typename T>
  struct Lazy {
    std::once_flag once;
    T value;
  };
  template <typename T, typename Read>
  const T& get(Lazy<T>& slot, Read read) const {
    std::call_once(slot.once, [&] { slot.value = read(); });
    return slot.value;
  }

  MachineRoots roots_;
  SystemQueries queries_;
  std::shared_ptr<const DeviceNames> names_;
  mutable Lazy<SystemFacts> facts_;
  mutable Lazy<std::vector<PciDevice>> pci_;
  mutable Lazy<std::vector<UsbDevice>> usb_;
  mutable Lazy<std::vector<HdaFunction>> hda_;
  mutable Lazy<DmiInfo> dmi_;
  mutable Lazy<CpuTopology> cpu_;
  mutable Lazy<std::vector<DiskDrive>> disks_;
  mutable Lazy<std::vector<MountEntry>> mounts_;
  mutable Lazy<std::vector<LetteredVolume>> volumes_;
  mutable Lazy<std::vector<NetworkInterface>> network_;
  mutable Lazy<std::vector<InterfaceAddress>> addresses_;
  mutable Lazy<std::vector<KernelModule>> modules_;
};

}  // namespace platform::linuxwmi
