#include "tests/platform/linux/fake_machine_tree.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Pads with zeros to at least the given number of digits, as sysfs writes ids: hex(0x0c0330, 6)
// gives 0x0c0330. A longer number is not cut.
std::string hex(std::uint64_t number, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%0*llx", digits, static_cast<unsigned long long>(number));
  return text;
}

}  // namespace

platform::linuxwmi::MachineRoots FakeMachineTree::roots() const {
  const fs::path top = top_.path().string();
  platform::linuxwmi::MachineRoots roots;
  roots.sys = top / "sys";
  roots.proc = top / "proc";
  roots.run = top / "run";
  roots.etc = top / "etc";
  roots.usrLib = top / "usr/lib";
  roots.modules = top / "lib/modules/test";
  roots.codecFolders = {top / "usr/lib/gstreamer-1.0", top / "usr/lib/multiarch"};
  fs::create_directories(roots.sys);
  return roots;
}

void FakeMachineTree::write(const std::string& relativePath, const std::string& content) const {
  top_.writeFile(relativePath, content + "\n");
}

void FakeMachineTree::writeBytes(const std::string& relativePath,
                                 const std::string& content) const {
  top_.writeFile(relativePath, content);
}

void FakeMachineTree::link(const std::string& relativePath, const std::string& targetPath) const {
  const fs::path top = top_.path().string();
  const fs::path at = top / relativePath;
  fs::create_directories(at.parent_path());
  // The target is made as a folder if absent, so a link may be added before what it points to; a
  // misspelled target gives an empty folder, not an error.
  fs::create_directories(top / targetPath);
  // Relative to the link's own folder: sys/block/sda gets a target that starts with ../devices/.
  // This is worked out from the text alone, so the link's folder must be given by its real place,
  // not through another link.
  fs::create_directory_symlink((top / targetPath).lexically_relative(at.parent_path()), at);
}

void FakeMachineTree::addDevice(const std::string& place, const Attributes& attributes,
                                const std::optional<std::string>& driver) const {
  const std::string folder = "sys/devices/" + place;
  fs::create_directories(fs::path(top_.path().string()) / folder);
  for (const auto& [name, value] : attributes) write(folder + "/" + name, value);
  // One made-up bus holds the drivers, and devices with the same driver share its folder. The
  // driver's name is the last part of the link's target.
  if (driver) link(folder + "/driver", "sys/bus/any/drivers/" + *driver);
}

void FakeMachineTree::linkDriverModule(const std::string& driver, const std::string& module) const {
  link("sys/bus/any/drivers/" + driver + "/module", "sys/module/" + module);
}

void FakeMachineTree::bindDriver(const std::string& bus, const std::string& driver,
                                 const std::string& place) const {
  link("sys/bus/" + bus + "/drivers/" + driver + "/" + fs::path(place).filename().string(),
       "sys/devices/" + place);
}

void FakeMachineTree::addPciFunction(const std::string& place, std::uint16_t vendor,
                                     std::uint16_t device, std::uint16_t subsystemVendor,
                                     std::uint16_t subsystemDevice, std::uint8_t revision,
                                     std::uint32_t classCode,
                                     const std::optional<std::string>& driver) const {
  addDevice(place,
            {{"vendor", hex(vendor, 4)},
             {"device", hex(device, 4)},
             {"subsystem_vendor", hex(subsystemVendor, 4)},
             {"subsystem_device", hex(subsystemDevice, 4)},
             {"revision", hex(revision, 2)},
             {"class", hex(classCode, 6)}},
            driver);
  // The link is named by the last part of the place: 0000:02:00.0 for
  // pci0000:00/0000:00:1d.0/0000:02:00.0.
  link("sys/bus/pci/devices/" + fs::path(place).filename().string(), "sys/devices/" + place);
}

void FakeMachineTree::addUsbDevice(const std::string& place, const Attributes& attributes,
                                   const std::optional<std::string>& driver) const {
  addDevice(place, attributes, driver);
  link("sys/bus/usb/devices/" + fs::path(place).filename().string(), "sys/devices/" + place);
}

void FakeMachineTree::addDisk(const std::string& parentPlace, const std::string& name,
                              const std::string& dev, std::uint64_t sectors, bool removable,
                              const std::vector<Partition>& partitions) const {
  const std::string place = parentPlace + "/block/" + name;
  addDevice(
      place,
      {{"dev", dev}, {"size", std::to_string(sectors)}, {"removable", removable ? "1" : "0"}});
  link("sys/devices/" + place + "/device", "sys/devices/" + parentPlace);
  // Whole disks are listed in sys/block; the partitions below get their links in sys/class/block
  // and sys/dev/block alone.
  link("sys/block/" + name, "sys/devices/" + place);
  linkBlockDevice(place, name, dev);
  for (const auto& partition : partitions) {
    addDevice(place + "/" + partition.name, {{"dev", partition.dev},
                                             {"partition", partition.name.substr(name.size())},
                                             {"start", std::to_string(partition.start)},
                                             {"size", std::to_string(partition.size)}});
    linkBlockDevice(place + "/" + partition.name, partition.name, partition.dev);
  }
}

void FakeMachineTree::addStackedDevice(const std::string& name, const std::string& dev,
                                       const std::vector<std::string>& members,
                                       const Attributes& attributes) const {
  const std::string place = "virtual/block/" + name;
  // Copied so that dev can be added; it replaces a dev entry among the attributes.
  Attributes all = attributes;
  all["dev"] = dev;
  addDevice(place, all);
  link("sys/block/" + name, "sys/devices/" + place);
  linkBlockDevice(place, name, dev);
  for (const auto& member : members) {
    // The real folder, not the class link, because the holders link is written inside it. A member
    // not yet in the tree makes this throw. The links go both ways: slaves lead down to the
    // member, holders up to the new device.
    const std::string memberPlace = blockDevicePlace(member);
    link("sys/devices/" + place + "/slaves/" + member, memberPlace);
    link(memberPlace + "/holders/" + name, "sys/devices/" + place);
  }
}

void FakeMachineTree::addBtrfsFilesystem(const std::string& uuid,
                                         const std::vector<std::string>& members) const {
  for (const auto& member : members) {
    link("sys/fs/btrfs/" + uuid + "/devices/" + member, blockDevicePlace(member));
  }
}

void FakeMachineTree::addUdevProperties(const std::string& dev,
                                        const Attributes& properties) const {
  std::string lines;
  for (const auto& [key, value] : properties) lines += "E:" + key + "=" + value + "\n";
  // Replaces what was written for that number before, so a device's properties belong in one call.
  writeBytes("run/udev/data/b" + dev, lines);
}

void FakeMachineTree::addMount(const std::string& dev, const std::string& root,
                               const std::string& mountPoint, const std::string& type,
                               const std::string& source) const {
  const fs::path file = fs::path(top_.path().string()) / "proc/self/mountinfo";
  fs::create_directories(file.parent_path());
  std::ifstream in(file);
  // A file that does not exist yet reads as empty text, so the first mount gets id 20 and the next
  // 21, by the count of lines.
  std::string lines((std::istreambuf_iterator<char>(in)), {});
  const auto id = std::to_string(20 + std::count(lines.begin(), lines.end(), '\n'));
  // The lone dash ends the mount's own fields; type, source and superblock options follow. Paths
  // go in as given, so one with a space has to be passed as mountinfo writes it, with \040.
  lines += id + " 1 " + dev + " " + root + " " + mountPoint + " rw,relatime - " + type + " " +
           source + " rw\n";
  writeBytes("proc/self/mountinfo", lines);
}

void FakeMachineTree::linkBlockDevice(const std::string& place, const std::string& name,
                                      const std::string& dev) const {
  link("sys/class/block/" + name, "sys/devices/" + place);
  link("sys/dev/block/" + dev, "sys/devices/" + place);
}

std::string FakeMachineTree::blockDevicePlace(const std::string& name) const {
  const fs::path top = top_.path().string();
  // Follows the class link to the device's folder. The top is resolved too, as a temporary folder
  // may itself lie behind a link and the two paths would then not share their beginning.
  return fs::canonical(top / "sys/class/block" / name)
      .lexically_relative(fs::canonical(top))
      .string();
}

void FakeMachineTree::addNetworkInterface(const std::string& parentPlace, const std::string& name,
                                          const Attributes& attributes) const {
  const std::string place =
      (parentPlace.empty() ? std::string("virtual") : parentPlace) + "/net/" + name;
  addDevice(place, attributes);
  // A virtual interface has no hardware above it and so gets no device link; lo would be at
  // virtual/net/lo.
  if (!parentPlace.empty()) link("sys/devices/" + place + "/device", "sys/devices/" + parentPlace);
  link("sys/class/net/" + name, "sys/devices/" + place);
}
