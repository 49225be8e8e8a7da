#include "inspection/disk_interface_mapping.h"

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/regex.hpp>

#include "inspection/system_information_via_wmi.h"

namespace {

const boost::regex kLogicalDiskPath("^.*Win32_LogicalDisk\\.DeviceID=\"([A-Za-z]:)\"");
const boost::regex kPartitionPath("^.*Win32_DiskPartition\\.DeviceID=\"(.*)\"");
const boost::regex kDrivePath("^.*Win32_DiskDrive\\.DeviceID=\"(.*)\"");

const char kInterfaceType[] = "InterfaceType";

// The value of `name` in an instance, empty when the instance has no such entry.
std::string valueOf(const PropertyMap& instance, const std::string& name) {
  const auto entry = instance.find(name);
  return entry == instance.end() ? std::string() : entry->second.value;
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
    boost::smatch disk, found;
    const std::string dependent = valueOf(*link, "Dependent");
    const std::string antecedent = valueOf(*link, "Antecedent");
    if (boost::regex_search(dependent, disk, kLogicalDiskPath) && disk[1] == letter &&
        boost::regex_search(antecedent, found, kPartitionPath)) {
      partition = found[1];
      return true;
    }
  }
  return false;
}

// The drive id, still escaped as in the object path, of the first link to `partition`.
bool findDrive(const ResultList& links, const std::string& partition, std::string& drive) {
  for (const auto& link : links) {
    boost::smatch found, whole;
    const std::string dependent = valueOf(*link, "Dependent");
    const std::string antecedent = valueOf(*link, "Antecedent");
    if (boost::regex_search(dependent, found, kPartitionPath) && found[1] == partition &&
        boost::regex_match(antecedent, whole, kDrivePath)) {
      drive = whole[1];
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
