/*
 * Maps the machine's DMI product fields to the single Win32_ComputerSystemProduct instance;
 * computerSystemProductClass() hands out the property list together with the function that fills
 * it.
 */
#include "platform/wmi/linux/instance_values.h"
#include "platform/wmi/linux/linux_classes.h"
#include "platform/wmi/linux/sysfs_reader.h"

namespace platform::linuxwmi {

namespace {

std::vector<WmiInstance> instances(const LinuxMachine& machine) {
  const DmiInfo& dmi = machine.dmi();
  WmiInstance instance;
  setText(instance, "IdentifyingNumber", dmi.productSerial);
  setText(instance, "Name", dmi.productName);
  // The kernel prints the UUID in lower case, already in the byte order Windows shows.
  setText(instance, "UUID",
          dmi.productUuid ? std::optional(toUpper(*dmi.productUuid)) : std::nullopt);
  setText(instance, "Vendor", dmi.systemVendor);
  setText(instance, "Version", dmi.productVersion);
  // There is one instance whatever the DMI data holds: a missing UUID is passed on as nullopt and
  // does not drop the row.
  return {instance};
}

}  // namespace

// The names and types here must agree with what instances() sets.
LinuxClass computerSystemProductClass() {
  return {classDefinition("Win32_ComputerSystemProduct", {{"IdentifyingNumber", CIM_STRING},
                                                          {"Name", CIM_STRING},
                                                          {"UUID", CIM_STRING},
                                                          {"Vendor", CIM_STRING},
                                                          {"Version", CIM_STRING}}),
          &instances};
}

}  // namespace platform::linuxwmi
