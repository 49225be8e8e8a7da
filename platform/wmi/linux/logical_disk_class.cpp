/*
 * Presents each lettered volume of the machine as a Win32_LogicalDisk instance. The letter comes
 * from LinuxMachine::volumes() and serves as caption, name and device id alike. The drive type is
 * worked out from the mount and the disk beneath it, the sizes come from the machine's space
 * query, and the serial is cut from the filesystem's UUID. Values that cannot be found are left
 * out or passed on as nullopt, so one failed source does not lose the volume.
 */
#include <string_view>

#include "platform/wmi/linux/disk_layout.h"
#include "platform/wmi/linux/instance_values.h"
#include "platform/wmi/linux/linux_classes.h"
#include "platform/wmi/linux/sysfs_reader.h"
#include "platform/wmi/linux/udev_data.h"

namespace platform::linuxwmi {

namespace {

// The numbers are those WMI defines for DriveType, so they must not be renumbered.
enum DriveType : std::int64_t {
  kRemovable = 2,
  kLocal = 3,
  kNetwork = 4,
  kCompactDisc = 5,
  kRam = 6
};

// The order of the tests decides. Network comes first because a share has no local disk to look
// up, and the filesystem and source name come before the disk, so a disc in a USB drive is a
// compact disc and not a removable disk.
std::int64_t driveType(const LinuxMachine& machine, const LetteredVolume& volume) {
  const MountEntry& mount = volume.mount;
  if (volume.network) return kNetwork;
  if (mount.fileSystemType == "iso9660" || mount.fileSystemType == "udf" ||
      mount.source.starts_with("/dev/sr")) {
    return kCompactDisc;
  }
  if (mount.fileSystemType == "tmpfs" || mount.fileSystemType == "ramfs" ||
      mount.source.starts_with("/dev/zram") || mount.source.starts_with("/dev/ram")) {
    return kRam;
  }
  // A device that belongs to no known disk gives null here and counts as local.
  const DiskDrive* disk = diskOfDevice(machine, mount.devNumber);
  if (disk && (disk->removable || disk->onUsb)) return kRemovable;
  return kLocal;
}

std::string description(std::int64_t type) {
  switch (type) {
    case kRemovable:
      return "Removable Disk";
    case kNetwork:
      return "Network Connection";
    case kCompactDisc:
      return "CD-ROM Disc";
    case kRam:
      return "RAM Disk";
    default:
      return "Local Fixed Disk";
  }
}

std::string fileSystem(const std::string& type) {
  if (type == "vfat") return "FAT32";
  if (type == "msdos") return "FAT";
  if (type == "exfat") return "exFAT";
  // fuseblk is the type the kernel shows for FUSE drivers on a block device, such as ntfs-3g; the
  // name alone does not tell which driver it is.
  if (type == "ntfs" || type == "ntfs3" || type == "fuseblk") return "NTFS";
  if (type == "iso9660") return "CDFS";
  if (type == "udf") return "UDF";
  // Types without a Windows name, such as ext4, pass through unchanged.
  return type;
}

// The UUID udev gives the filesystem: a disk or partition's as read with the disks, else (a
// mapped or RAID device) from udev's database.
std::optional<std::string> fileSystemUuid(const LinuxMachine& machine,
                                          const std::string& devNumber) {
  // A device found among the disks ends the search even when its UUID is nullopt; udev's database
  // is asked only for devices not listed there.
  for (const DiskDrive& disk : machine.diskDrives()) {
    if (disk.devNumber == devNumber) return disk.fileSystemUuid;
    for (const DiskPartition& partition : disk.partitions) {
      if (partition.devNumber == devNumber) return partition.fileSystemUuid;
    }
  }
  // udev names the entry of a block device "b" plus major:minor, so device 253:0 is looked up as
  // "b253:0".
  const auto udev = readUdevProperties(machine.roots().run, "b" + devNumber);
  const auto found = udev.find("ID_FS_UUID");
  if (found == udev.end()) return std::nullopt;
  return found->second;
}

// Windows' volume serial: FAT and exFAT carry it as "ABCD-1234", NTFS as the low half of its
// 64-bit serial; other filesystems get the first eight digits of their UUID.
std::optional<std::string> volumeSerial(const LinuxMachine& machine, const LetteredVolume& volume) {
  // The UUID of the backing goes first because a device number does not always lead to a disk:
  // btrfs mounts show an anonymous 0:N number.
  const auto found = volume.backing.fileSystemUuid
                         ? volume.backing.fileSystemUuid
                         : fileSystemUuid(machine, volume.mount.devNumber);
  if (!found) return std::nullopt;
  // The tests below accept upper-case digits only, so the UUID is raised first.
  const std::string uuid = toUpper(*found);
  const std::string_view text = uuid;
  // The FAT form: "1A2B-3C4D" has nine characters with the dash at index 4 and gives "1A2B3C4D".
  if (text.size() == 9 && text[4] == '-' && consistsOf(text.substr(0, 4), isUpperCaseHexDigit) &&
      consistsOf(text.substr(5), isUpperCaseHexDigit)) {
    return uuid.substr(0, 4) + uuid.substr(5);
  }
  // The NTFS form: "01D7A2B31C4E5F60" gives its last eight digits, "1C4E5F60".
  if (text.size() == 16 && consistsOf(text, isUpperCaseHexDigit)) return uuid.substr(8);
  // The common UUID form: "3f2b8c1e-..." gives "3F2B8C1E". The rest must be digits and dashes too,
  // so other text with a dash at index 8 ends in nullopt.
  if (text.size() > 9 && text[8] == '-' && consistsOf(text.substr(0, 8), isUpperCaseHexDigit) &&
      consistsOf(text.substr(9), [](char ch) { return isUpperCaseHexDigit(ch) || ch == '-'; })) {
    return uuid.substr(0, 8);
  }
  return std::nullopt;
}

std::vector<WmiInstance> instances(const LinuxMachine& machine) {
  std::vector<WmiInstance> result;
  for (const LetteredVolume& volume : machine.volumes()) {
    const std::int64_t type = driveType(machine, volume);
    WmiInstance instance;
    setText(instance, "Caption", volume.letter);
    setText(instance, "DeviceID", volume.letter);
    setText(instance, "Name", volume.letter);
    setText(instance, "Description", description(type));
    setInteger(instance, "DriveType", CIM_UINT32, type);
    setText(instance, "FileSystem", fileSystem(volume.mount.fileSystemType));
    // With no space query, or one that fails, Size and FreeSpace are not set at all, which keeps
    // an unknown size apart from a size of zero.
    if (const auto space = machine.queries().space
                               ? machine.queries().space(volume.mount.mountPoint)
                               : std::nullopt) {
      setUint64(instance, "Size", space->sizeBytes);
      setUint64(instance, "FreeSpace", space->freeBytes);
    }
    if (!volume.network) setText(instance, "VolumeSerialNumber", volumeSerial(machine, volume));
    result.push_back(std::move(instance));
  }
  return result;
}

}  // namespace

// Names and types here must agree with those that instances sets, so change both together.
LinuxClass logicalDiskClass() {
  return {classDefinition("Win32_LogicalDisk", {{"Caption", CIM_STRING},
                                                {"Description", CIM_STRING},
                                                {"DeviceID", CIM_STRING},
                                                {"DriveType", CIM_UINT32},
                                                {"FileSystem", CIM_STRING},
                                                {"FreeSpace", CIM_UINT64},
                                                {"Name", CIM_STRING},
                                                {"Size", CIM_UINT64},
                                                {"VolumeSerialNumber", CIM_STRING}}),
          &instances};
}

}  // namespace platform::linuxwmi
