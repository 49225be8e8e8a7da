#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/wmi/linux/linux_machine.h"
#include "tests/support/temporary_directory.h"

// A machine's /sys, /proc, /run, /etc, module and codec folders built in a temporary folder,
// for the Linux provider to read. Device places are written as below /sys/devices
// ("pci0000:00/0000:00:1d.0/0000:02:00.0"); bus and class folders link to them as the kernel
// links them.
class FakeMachineTree {
 public:
  using Attributes = std::map<std::string, std::string>;

  platform::linuxwmi::MachineRoots roots() const;
  // The tree's top folder.
  std::filesystem::path top() const { return top_.path().string(); }

  // A file below the tree's top ("sys/class/dmi/id/bios_vendor"); a line end is added.
  void write(const std::string& relativePath, const std::string& content) const;
  // Bytes as given.
  void writeBytes(const std::string& relativePath, const std::string& content) const;
  // A symbolic link at `relativePath` pointing to the tree's `targetPath`, written relative.
  void link(const std::string& relativePath, const std::string& targetPath) const;

  // A device folder below sys/devices with attribute files and, if given, a driver link.
  void addDevice(const std::string& place, const Attributes& attributes,
                 const std::optional<std::string>& driver = std::nullopt) const;
  // The `module` link the kernel gives a driver folder of addDevice, to sys/module/<module>,
  // whether the module is built in or loaded.
  void linkDriverModule(const std::string& driver, const std::string& module) const;
  // The entry the kernel writes into <bus>'s folder of `driver` when it binds the device at
  // `place`: a link named after the device.
  void bindDriver(const std::string& bus, const std::string& driver,
                  const std::string& place) const;

  void addPciFunction(const std::string& place, std::uint16_t vendor, std::uint16_t device,
                      std::uint16_t subsystemVendor, std::uint16_t subsystemDevice,
                      std::uint8_t revision, std::uint32_t classCode,
                      const std::optional<std::string>& driver) const;
  // A USB device (attributes idVendor, idProduct ...) linked from sys/bus/usb/devices.
  void addUsbDevice(const std::string& place, const Attributes& attributes,
                    const std::optional<std::string>& driver = std::string("usb")) const;
  // A whole disk ("block/sda") below `parentPlace` with its partitions (name, start, size).
  struct Partition {
    std::string name;
    std::string dev;
    std::uint64_t start;
    std::uint64_t size;
  };
  void addDisk(const std::string& parentPlace, const std::string& name, const std::string& dev,
               std::uint64_t sectors, bool removable,
               const std::vector<Partition>& partitions) const;
  // A device-mapper or md RAID device ("dm-0", "md0") under devices/virtual/block, stacked on
  // block devices already in the tree (its "slaves"); attributes such as "dm/name" go into
  // its folder.
  void addStackedDevice(const std::string& name, const std::string& dev,
                        const std::vector<std::string>& members,
                        const Attributes& attributes = {}) const;
  // A btrfs filesystem over block devices already in the tree, under sys/fs/btrfs/<uuid>.
  void addBtrfsFilesystem(const std::string& uuid, const std::vector<std::string>& members) const;
  // udev's properties ("ID_FS_UUID") of the block device with that number.
  void addUdevProperties(const std::string& dev, const Attributes& properties) const;
  // A line of proc/self/mountinfo after those already there.
  void addMount(const std::string& dev, const std::string& root, const std::string& mountPoint,
                const std::string& type, const std::string& source) const;
  // A network interface below `parentPlace` (empty for a virtual one under devices/virtual).
  void addNetworkInterface(const std::string& parentPlace, const std::string& name,
                           const Attributes& attributes) const;

 private:
  // The class/block and dev/block links the kernel makes for every block device.
  void linkBlockDevice(const std::string& place, const std::string& name,
                       const std::string& dev) const;
  // The folder of a block device already in the tree, from the top ("sys/devices/...").
  std::string blockDevicePlace(const std::string& name) const;

  TemporaryDirectory top_;
};
