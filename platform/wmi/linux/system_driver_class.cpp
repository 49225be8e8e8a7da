/*
 * Lists the kernel modules of a LinuxMachine as Win32_SystemDriver instances, one row per module
 * in the order kernelModules() gives them. The factory at the end joins the column definitions to
 * the function that fills them, so a property set there needs a column of the same name and type
 * here.
 */
#include "platform/wmi/linux/instance_values.h"
#include "platform/wmi/linux/linux_classes.h"

namespace platform::linuxwmi {

namespace {

std::vector<WmiInstance> instances(const LinuxMachine& machine) {
  std::vector<WmiInstance> result;
  for (const KernelModule& module : machine.kernelModules()) {
    WmiInstance instance;
    setText(instance, "Name", module.name);
    // A module without a description shows its own name, so DisplayName always has a source.
    setText(instance, "DisplayName", module.description.value_or(module.name));
    setText(instance, "PathName", module.path);
    setText(instance, "ServiceType",
            std::string(module.fileSystem ? "File System Driver" : "Kernel Driver"));
    // State and Started say the same thing in two forms and are the same for every module listed,
    // so they must be changed together.
    setText(instance, "State", std::string("Running"));
    setBoolean(instance, "Started", true);
    result.push_back(std::move(instance));
  }
  return result;
}

}  // namespace

LinuxClass systemDriverClass() {
  return {classDefinition("Win32_SystemDriver", {{"DisplayName", CIM_STRING},
                                                 {"Name", CIM_STRING},
                                                 {"PathName", CIM_STRING},
                                                 {"ServiceType", CIM_STRING},
                                                 {"Started", CIM_BOOLEAN},
                                                 {"State", CIM_STRING}}),
          &instances};
}

}  // namespace platform::linuxwmi
