/*
 * Answers class lookups and instance queries from a fixed list of LinuxClass entries. A caller
 * first gets a definition from findClass and then passes it to instances, which runs that class's
 * function on the shared LinuxMachine and keeps the result in made_. The mutex guards made_, while
 * the list of classes stays unchanged after construction.
 */
#include "platform/wmi/linux/linux_wmi_provider.h"

#include <boost/algorithm/string/predicate.hpp>

namespace platform::linuxwmi {

// Lookups stop at the first entry with a matching name, so each class name must be unique here.
std::vector<LinuxClass> linuxClasses() {
  return {processorClass(),
          biosClass(),
          cacheMemoryClass(),
          pnpEntityClass(),
          desktopMonitorClass(),
          logicalDiskClass(),
          networkAdapterClass(),
          networkAdapterConfigurationClass(),
          operatingSystemClass(),
          systemDriverClass(),
          videoControllerClass(),
          soundDeviceClass(),
          codecFileClass(),
          computerSystemProductClass(),
          ideControllerClass(),
          scsiControllerClass(),
          diskDriveClass(),
          diskPartitionClass(),
          logicalDiskToPartitionClass(),
          diskDriveToDiskPartitionClass()};
}

LinuxWmiProvider::LinuxWmiProvider(std::shared_ptr<const LinuxMachine> machine)
    : machine_(std::move(machine)), classes_(linuxClasses()) {}

std::optional<WmiClassDefinition> LinuxWmiProvider::findClass(std::string_view className) const {
  for (const LinuxClass& linuxClass : classes_) {
    // WMI class names ignore case. The definition returned carries the list's own spelling, which
    // the exact comparison in instances relies on.
    if (boost::algorithm::iequals(linuxClass.definition.name, className)) {
      return linuxClass.definition;
    }
  }
  return std::nullopt;
}

std::vector<WmiInstance> LinuxWmiProvider::instances(const WmiClassDefinition& wmiClass) const {
  // Held while the instances are made, so two threads asking for one class cannot both make it.
  // The returned copy is also finished before the lock is released.
  std::lock_guard<std::mutex> guard(mutex_);
  if (const auto made = made_.find(wmiClass.name); made != made_.end()) return made->second;
  for (const LinuxClass& linuxClass : classes_) {
    if (linuxClass.definition.name != wmiClass.name) continue;
    // The right side is evaluated first, so a class function that throws leaves no entry in made_
    // and runs again on the next query. An empty result is kept like a full one.
    return made_[wmiClass.name] = linuxClass.instances(*machine_);
  }
  return {};
}

std::shared_ptr<const WmiProvider> makeLiveLinuxWmiProvider() {
  // The other roots keep their defaults. The modules root stays empty, which makes LinuxMachine
  // derive it from the running kernel's release.
  MachineRoots roots;
  roots.codecFolders = defaultCodecFolders();
  return std::make_shared<LinuxWmiProvider>(std::make_shared<LinuxMachine>(
      roots, liveSystemQueries(), idDatabaseNames("/usr/share/misc")));
}

}  // namespace platform::linuxwmi
