/*
 * Turns the entries of the sysfs block folder into DiskDrive records with their partitions.
 * readDiskDrives() leads: the resolved device path decides the interface type, which then shapes
 * the model name, while the device number read from sysfs is the key to the udev record that adds
 * names, serials and file system UUIDs. An attribute that cannot be read leaves an empty optional,
 * an empty string or a zero, and the disk is still listed. No state is kept between calls.
 */
#include "platform/wmi/linux/block_devices.h"

#include <algorithm>
#include <array>
#include <map>
#include <system_error>
#include <tuple>

#include "platform/regular_file.h"
#include "platform/wmi/linux/sysfs_reader.h"
#include "platform/wmi/linux/udev_data.h"

namespace platform::linuxwmi {

namespace fs = std::filesystem;

namespace {

// Matched as prefixes, so "loop" covers loop0 and "sr" covers sr0.
constexpr std::array<const char*, 8> kNotDisks = {"loop", "ram", "zram", "dm-",
                                                  "md",   "sr",  "fd",   "nbd"};
// The position is the sort rank: "sd" is 0, "nvme" is 2, and a name that matches none gets 6 and
// goes last.
constexpr std::array<const char*, 6> kDiskOrder = {"sd", "hd", "nvme", "vd", "xvd", "mmcblk"};

// Windows hides the Microsoft reserved partition of a GPT disk.
constexpr const char* kMicrosoftReservedType = "e3c9e316-0b5c-4db8-817d-f92df00215ae";

bool isDiskName(const std::string& name) {
  return std::none_of(kNotDisks.begin(), kNotDisks.end(),
                      [&](const char* prefix) { return name.starts_with(prefix); });
}

std::size_t orderGroup(const std::string& name) {
  for (std::size_t i = 0; i < kDiskOrder.size(); ++i) {
    if (name.starts_with(kDiskOrder[i])) return i;
  }
  return kDiskOrder.size();
}

// The first match wins, so a path that holds both "/usb" and "/ata" counts as USB. It needs the
// resolved path, since a short name such as "sda" tells nothing about the bus.
std::string interfaceTypeOf(const fs::path& place) {
  const std::string text = place.string();
  if (text.find("/usb") != std::string::npos) return "USB";
  if (text.find("/ata") != std::string::npos) return "IDE";
  if (text.find("/firewire") != std::string::npos || text.find("/fw") != std::string::npos) {
    return "1394";
  }
  // NVMe, virtio, Hyper-V, SAS and RAID adapters, memory cards: all storport disks on Windows.
  return "SCSI";
}

// Makes blank text count as missing, so that the callers' fallbacks to another source take effect.
std::optional<std::string> nonEmpty(std::optional<std::string> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

std::optional<std::string> udevValue(const std::map<std::string, std::string>& udev,
                                     const char* key) {
  const auto found = udev.find(key);
  if (found == udev.end()) return std::nullopt;
  return found->second;
}

// Decoding comes before trimming because the _ENC properties hold padding blanks in escaped form,
// which trim() would not recognise.
std::optional<std::string> udevText(const std::map<std::string, std::string>& udev,
                                    const char* key) {
  const auto value = udevValue(udev, key);
  if (!value) return std::nullopt;
  return nonEmpty(trim(decodeUdevText(*value)));
}

// The model as Windows' disk driver names it. The 40-character IDENTIFY model of an ATA disk
// lives in udev only; sysfs has the 16-character SCSI product string.
std::optional<std::string> diskModel(const fs::path& entry, const std::string& interfaceType,
                                     const std::map<std::string, std::string>& udev) {
  // NVMe models are taken from sysfs as they are, with neither a vendor in front nor a suffix.
  if (entry.filename().string().starts_with("nvme")) {
    return nonEmpty(readAttribute(entry / "device/model"));
  }
  auto product = udevText(udev, "ID_MODEL_ENC");
  if (!product) product = nonEmpty(readAttribute(entry / "device/model"));
  // Past this point the name is composed: vendor "Acme" and product "Disk" on USB give "Acme Disk
  // USB Device". Without a vendor there is no leading blank.
  if (!product || interfaceType == "IDE") return product;
  auto vendor = udevText(udev, "ID_VENDOR_ENC");
  if (!vendor) vendor = nonEmpty(readAttribute(entry / "device/vendor"));
  const std::string name = (vendor ? *vendor + " " : std::string()) + *product;
  return name + (interfaceType == "USB" ? " USB Device" : " SCSI Disk Device");
}

std::optional<std::string> diskSerial(const fs::path& entry,
                                      const std::map<std::string, std::string>& udev) {
  // Sources in order of preference: the sysfs attribute, udev's short serial, then the raw page,
  // which is read only if both others fail.
  if (auto serial = nonEmpty(readAttribute(entry / "device/serial"))) return serial;
  if (auto serial = udevValue(udev, "ID_SERIAL_SHORT")) return serial;
  // The unit serial number page: 4 header bytes, then the text.
  if (const auto page = readRegularFile(entry / "device/vpd_pg80"); page && page->size() > 4) {
    return nonEmpty(trim(page->substr(4)));
  }
  return std::nullopt;
}

std::vector<DiskPartition> readPartitions(const fs::path& entry, const std::string& disk,
                                          const fs::path& runRoot) {
  std::vector<DiskPartition> partitions;
  for (const auto& name : listDirectory(entry)) {
    std::error_code error;
    // Partition folders carry the disk's name ("sda1" inside "sda"); the `partition` attribute
    // tells them from other entries. The error_code overload keeps a failed check from throwing.
    if (!name.starts_with(disk) || !fs::exists(entry / name / "partition", error)) continue;
    DiskPartition partition;
    partition.devNumber = readAttribute(entry / name / "dev").value_or("");
    partition.startSector =
        static_cast<std::uint64_t>(readDecimal(entry / name / "start").value_or(0));
    partition.sizeSectors =
        static_cast<std::uint64_t>(readDecimal(entry / name / "size").value_or(0));
    // The udev record is named by type and device number, such as "b259:2", so devNumber must be
    // filled in first.
    const auto udev = readUdevProperties(runRoot, "b" + partition.devNumber);
    if (const auto type = udev.find("ID_PART_ENTRY_TYPE");
        type != udev.end() && toLower(type->second) == kMicrosoftReservedType) {
      continue;
    }
    partition.fileSystemUuid = udevValue(udev, "ID_FS_UUID");
    partitions.push_back(std::move(partition));
  }
  // Orders by position on the disk, not by number: a partition 3 that starts before partition 2
  // comes first.
  std::sort(partitions.begin(), partitions.end(),
            [](const auto& a, const auto& b) { return a.startSector < b.startSector; });
  return partitions;
}

}  // namespace

std::vector<DiskDrive> readDiskDrives(const fs::path& sysRoot, const fs::path& runRoot) {
  std::vector<DiskDrive> disks;
  for (const auto& name : listDirectory(sysRoot / "block")) {
    if (!isDiskName(name)) continue;
    const fs::path entry = sysRoot / "block" / name;
    // Entries under block are normally links into the device tree; interfaceTypeOf() needs the
    // target. A disk whose place cannot be resolved is left out.
    const auto place = resolveUnder(sysRoot, entry);
    if (!place) continue;
    DiskDrive disk;
    disk.name = name;
    disk.devNumber = readAttribute(entry / "dev").value_or("");
    disk.sizeSectors = static_cast<std::uint64_t>(readDecimal(entry / "size").value_or(0));
    disk.removable = readDecimal(entry / "removable").value_or(0) == 1;
    disk.interfaceType = interfaceTypeOf(*place);
    disk.onUsb = disk.interfaceType == "USB";
    const auto udev = readUdevProperties(runRoot, "b" + disk.devNumber);
    disk.model = diskModel(entry, disk.interfaceType, udev);
    disk.serial = diskSerial(entry, udev);
    disk.fileSystemUuid = udevValue(udev, "ID_FS_UUID");
    disk.partitions = readPartitions(entry, name, runRoot);
    disks.push_back(std::move(disk));
  }
  // Comparing the length before the text keeps kernel numbering within a group: sdb comes before
  // sdaa, and nvme2n1 before nvme10n1. Plain text order would reverse both pairs.
  std::stable_sort(disks.begin(), disks.end(), [](const DiskDrive& a, const DiskDrive& b) {
    return std::make_tuple(orderGroup(a.name), a.name.size(), a.name) <
           std::make_tuple(orderGroup(b.name), b.name.size(), b.name);
  });
  return disks;
}

}  // namespace platform::linuxwmi
