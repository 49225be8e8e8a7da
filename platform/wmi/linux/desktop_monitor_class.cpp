#include "platform/wmi/linux/drm_outputs.h"
#include "platform/wmi/linux/instance_values.h"
#include "platform/wmi/linux/linux_classes.h"

namespace platform::linuxwmi {

namespace {

// One monitor per connected connector. Windows' inbox driver names a monitor with an EDID
// "Generic PnP Monitor"; the logical DPI is 96 at the default scale, and WDDM drivers leave
// the screen size empty.
std::vector<WmiInstance> instances(const LinuxMachine& machine) {
  std::vector<WmiInstance> result;
  for (const DrmConnector& connector : readDrmConnectors(machine.roots().sys)) {
    if (!connector.connected) continue;
    const std::string name = connector.hasEdid ? "Generic PnP Monitor" : "Generic Non-PnP Monitor";
    WmiInstance instance;
    setText(instance, "Caption", name);
    setText(instance, "Description", name);
    setText(instance, "DeviceID", "DesktopMonitor" + std::to_string(result.size() + 1));
    setText(instance, "MonitorType", name);
    setText(instance, "Name", name);
    setInteger(instance, "PixelsPerXLogicalInch", CIM_UINT32, 96);
    setInteger(instance, "PixelsPerYLogicalInch", CIM_UINT32, 96);
    result.push_back(std::move(instance));
  }
  return result;
}

}  // namespace

LinuxClass desktopMonitorClass() {
  return {classDefinition("Win32_DesktopMonitor", {{"Caption", CIM_STRING},
                                                   {"Description", CIM_STRING},
                                                   {"DeviceID", CIM_STRING},
                                                   {"MonitorType", CIM_STRING},
                                                   {"Name", CIM_STRING},
                                                   {"PixelsPerXLogicalInch", CIM_UINT32},
                                                   {"PixelsPerYLogicalInch", CIM_UINT32},
                                                   {"ScreenHeight", CIM_UINT32},
                                                   {"ScreenWidth", CIM_UINT32}}),
          &instances};
}

}  // namespace platform::linuxwmi
