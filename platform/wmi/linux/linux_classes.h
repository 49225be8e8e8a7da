#pragma once

#include <functional>
#include <vector>

#include "platform/wmi/linux/linux_machine.h"
#include "platform/wmi/wmi_provider.h"

namespace platform::linuxwmi {

// One WMI class the Linux provider answers: its definition and how its instances are made
// from the machine's sources.
struct LinuxClass {
  WmiClassDefinition definition;
  std::function<std::vector<WmiInstance>(const LinuxMachine&)> instances;
};

LinuxClass processorClass();
LinuxClass biosClass();
LinuxClass cacheMemoryClass();
LinuxClass pnpEntityClass();
LinuxClass desktopMonitorClass();
LinuxClass logicalDiskClass();
LinuxClass networkAdapterClass();
LinuxClass networkAdapterConfigurationClass();
LinuxClass operatingSystemClass();
LinuxClass systemDriverClass();
LinuxClass videoControllerClass();
LinuxClass soundDeviceClass();
LinuxClass codecFileClass();
LinuxClass computerSystemProductClass();
LinuxClass ideControllerClass();
LinuxClass scsiControllerClass();
LinuxClass diskDriveClass();
LinuxClass diskPartitionClass();
LinuxClass logicalDiskToPartitionClass();
LinuxClass diskDriveToDiskPartitionClass();

// All of them.
std::vector<LinuxClass> linuxClasses();

}  // namespace platform::linuxwmi
