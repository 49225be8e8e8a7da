/*
 * Lists sound devices as Win32_SoundDevice instances from three sources in turn: PCI sound cards,
 * HD audio functions and USB devices with an audio interface. Each source picks its own id, name
 * and manufacturer, then hands them to one helper that fills the instance. Whether a driver is
 * bound decides the status.
 */
#include <algorithm>

#include "platform/wmi/linux/bus_device_names.h"
#include "platform/wmi/linux/instance_values.h"
#include "platform/wmi/linux/linux_classes.h"
#include "platform/wmi/linux/usb_device_names.h"

namespace platform::linuxwmi {

namespace {

constexpr std::uint8_t kAudioInterfaceClass = 0x01;
// Class 0x04 with subclass 0x01, in the form classAndSubclass() returns. An HD audio controller
// has 0x0403 and so does not match.
constexpr std::uint16_t kMultimediaAudio = 0x0401;
constexpr std::int64_t kEnabled = 3;

// Fills the common device properties, then those particular to sound. ProductName repeats the
// name, and StatusInfo is the same for every device: without a driver only Status changes, to
// "Error".
WmiInstance soundDevice(const std::string& id, const std::optional<std::string>& name,
                        const std::optional<std::string>& manufacturer, bool bound) {
  WmiInstance instance = deviceInstance(id, name, manufacturer);
  setText(instance, "ProductName", name);
  setText(instance, "Status", std::string(bound ? "OK" : "Error"));
  setInteger(instance, "StatusInfo", CIM_UINT16, kEnabled);
  return instance;
}

// The audio functions of codecs (not the HD audio controller, a system device on Windows),
// USB audio functions and PCI sound cards; modems are not sound devices.
std::vector<WmiInstance> instances(const LinuxMachine& machine) {
  std::vector<WmiInstance> result;
  for (const PciDevice& device : machine.pciDevices()) {
    if (device.classAndSubclass() != kMultimediaAudio) continue;
    result.push_back(soundDevice(device.instanceId, pciDeviceName(machine, device),
                                 pciManufacturer(machine, device), device.driver.has_value()));
  }
  for (const HdaFunction& function : machine.hdaFunctions()) {
    if (function.modem) continue;
    // Vendor and chip are joined only when both are known. Otherwise the whole name falls back to
    // the general one below, even if the vendor alone is known.
    std::optional<std::string> name;
    if (function.vendorName && function.chipName)
      name = *function.vendorName + " " + *function.chipName;
    result.push_back(soundDevice(function.instanceId, name.value_or("High Definition Audio Device"),
                                 function.vendorName, function.driver.has_value()));
  }
  for (const UsbDevice& device : machine.usbDevices()) {
    // The first audio interface stands for the whole device, so a headset with separate playback
    // and capture interfaces is listed once.
    const auto audio = std::find_if(device.interfaces.begin(), device.interfaces.end(),
                                    [](const UsbInterface& interface) {
                                      return interface.interfaceClass == kAudioInterfaceClass;
                                    });
    if (audio == device.interfaces.end()) continue;
    // An interface without a function id of its own takes the id of the device. The name is the
    // model the device reports, or else the function's name; the driver checked is that of the
    // chosen interface.
    result.push_back(
        soundDevice(audio->functionId.empty() ? device.instanceId : audio->functionId,
                    usbReportedModel(machine, device).value_or(usbFunctionName(device, *audio)),
                    usbManufacturer(machine, device), audio->driver.has_value()));
  }
  return result;
}

}  // namespace

// Pairs the declared properties with the function that builds the instances.
LinuxClass soundDeviceClass() {
  return {classDefinition("Win32_SoundDevice", {{"Caption", CIM_STRING},
                                                {"Description", CIM_STRING},
                                                {"DeviceID", CIM_STRING},
                                                {"Manufacturer", CIM_STRING},
                                                {"Name", CIM_STRING},
                                                {"PNPDeviceID", CIM_STRING},
                                                {"ProductName", CIM_STRING},
                                                {"Status", CIM_STRING},
                                                {"StatusInfo", CIM_UINT16}}),
          &instances};
}

}  // namespace platform::linuxwmi
