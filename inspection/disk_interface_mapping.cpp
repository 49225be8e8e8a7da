#include "inspection/disk_interface_mapping.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/make_shared.hpp>

#include "inspection/system_information_via_wmi.h"

namespace {

// The keys of the object paths in the links. A path names its object after the last key in
// it: the paths are read as the pattern "^.*<key>(...)\"" reads them, whose leading ".*" takes
// as much as it can.
constexpr std::string_view kLogicalDiskKey = "Win32_LogicalDisk.DeviceID=\"";
constexpr std::string_view kPartitionKey = "Win32_DiskPartition.DeviceID=\"";
constexpr std::string_view kDriveKey = "Win32_DiskDrive.DeviceID=\"";

const char kInterfaceType[] = "InterfaceType";

// The value of `name` in an instance, empty when the instance has no such entry.
std::string valueOf(const PropertyMap& instance, const std::string& name) {
  const auto entry = instance.find(name);
  return entry == instance.end() ? std::string() : entry->second.value;
}

bool isAsciiLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// The drive letter ("C:") after the last logical-disk key followed by one, anywhere in `path`.
std::optional<std::string> logicalDiskLetter(const std::string& path) {
  for (std::size_t key = path.rfind(kLogicalDiskKey); key != std::string::npos;
       key = key == 0 ? std::string::npos : path.rfind(kLogicalDiskKey, key - 1)) {
    const std::size_t letter = key + kLogicalDiskKey.size();
    if (letter + 3 <= path.size() && isAsciiLetter(path[letter]) && path[letter + 1] == ':' &&
        path[letter + 2] == '"') {
      return path.substr(letter, 2);
    }
  }
  return std::nullopt;
}

// What stands between the last `key` in `path` that a quote follows and the path's last quote;
// with `wholePath`, only when that quote ends the path.
std::optional<std::string> quotedId(const std::string& path, std::string_view key, bool wholePath) {
  const std::size_t lastQuote = path.rfind('"');
  if (lastQuote == std::string::npos || lastQuote < key.size()) return std::nullopt;
  if (wholePath && lastQuote + 1 != path.size()) return std::nullopt;
  const std::size_t found = path.rfind(key, lastQuote - key.size());
  if (found == std::string::npos) return std::nullopt;
  const std::size_t begin = found + key.size();
  return path.substr(begin, lastQuote - begin);
}

boost::shared_ptr<SystemInformationViaWmi> auxiliaryCollector(
    const std::string& sectionName, const std::string& nodeName,
    const boost::shared_ptr<std::vector<std::string>>& propertyNames, const std::string& query) {
  return boost::make_shared<SystemInformationViaWmi>(sectionName, WmiPostTask(), propertyNames,
                                                     nodeName, query);
}

// The partition id of the first link whose dependent is the logical disk `letter`.
bool findPartition(const ResultList& links, const std::string& letter, std::string& partition) {
  for (const auto& link : links) {
    if (logicalDiskLetter(valueOf(*link, "Dependent")) != letter) continue;
    if (auto found = quotedId(valueOf(*link, "Antecedent"), kPartitionKey, false)) {
      partition = std::move(*found);
      return true;
    }
  }
  return false;
}

// The drive id, still escaped as in the object path, of the first link to `partition`.
bool findDrive(const ResultList& links, const std::string& partition, std::string& drive) {
  for (const auto& link : links) {
    if (quotedId(valueOf(*link, "Dependent"), kPartitionKey, false) != partition) continue;
    if (auto found = quotedId(valueOf(*link, "Antecedent"), kDriveKey, true)) {
      drive = std::move(*found);
      return true;
    }
  }
  return false;
}

}  // namespace

bool addDiskInterfaceTypes(boost::shared_ptr<SystemInformationViaWmi> collector) {
  if (!collector || !collector->results()) return true;
  const auto linkNames = boost::make_shared<std::vector<std::string>>(
      std::vector<std::string>{"Antecedent", "Dependent"});
  const auto partitionLinks =
      auxiliaryCollector("LogicalDiskToPartition_Information", "LogicalDiskToPartition", linkNames,
                         "Select Antecedent,Dependent FROM Win32_LogicalDiskToPartition");
  if (!partitionLinks->collect()) return true;

  for (const auto& logicalDisk : *collector->results()) {
    if (logicalDisk->find("DeviceID") == logicalDisk->end()) continue;
    const std::string letter = valueOf(*logicalDisk, "DeviceID");
    std::string partition;
    if (!findPartition(*partitionLinks->results(), letter, partition)) continue;

    // A failed query leaves only its error instance, which no link pattern fits.
    const auto driveLinks = auxiliaryCollector(
        "DiskDriveToPhysicalMedia_Information", "DiskDriveToPhysicalMedia", linkNames,
        "Select Antecedent,Dependent FROM Win32_DiskDriveToDiskPartition");
    driveLinks->collect();
    std::string drive;
    if (!findDrive(*driveLinks->results(), partition, drive)) continue;

    const auto driveCollector = auxiliaryCollector(
        "DiskDrive_Information", "DiskDrive",
        boost::make_shared<std::vector<std::string>>(
            std::vector<std::string>{"DeviceID", kInterfaceType}),
        "Select DeviceID,InterfaceType From Win32_DiskDrive Where DeviceID=\"" + drive + "\"");
    driveCollector->collect();
    for (const auto& driveInstance : *driveCollector->results()) {
      const std::string interfaceType = valueOf(*driveInstance, kInterfaceType);
      if (!interfaceType.empty()) (*logicalDisk)[kInterfaceType].value = interfaceType;
    }
  }
  return true;
}
