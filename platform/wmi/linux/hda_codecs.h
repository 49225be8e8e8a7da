#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/wmi/linux/pci_devices.h"

namespace platform::linuxwmi {

// One function group of a high-definition audio codec, as Windows lists it
// (HDAUDIO\FUNC_01&... for audio, FUNC_02 for a modem).
struct HdaFunction {
  std::filesystem::path place;
  std::uint32_t vendorId = 0;     // 0x10ec0887
  std::uint32_t subsystemId = 0;  // 0x10438445
  std::uint32_t revisionId = 0;   // 0x100302
  bool modem = false;
  std::optional<std::string> vendorName;  // "Realtek"
  std::optional<std::string> chipName;    // "ALC887-VD"
  std::optional<std::string> driver;
  std::string instanceId;
};

// The function groups of the codecs under <sysRoot>/bus/hdaudio/devices; the instance part
// follows the controller among `pciDevices`.
std::vector<HdaFunction> readHdaFunctions(const std::filesystem::path& sysRoot,
                                          const std::vector<PciDevice>& pciDevices);

}  // namespace platform::linuxwmi
