#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform::linuxwmi {

// The firmware's identification strings the kernel exports under /sys/class/dmi/id. Each is
// nullopt when the field is absent or not readable (the serials and the UUID need root).
struct DmiInfo {
  bool present = false;  // false without SMBIOS (many virtual machines)
  std::optional<std::string> biosVendor, biosVersion, biosDate;
  std::optional<std::string> systemVendor, productName, productVersion, productSerial, productUuid;
};

DmiInfo readDmiInfo(const std::filesystem::path& sysRoot);

// SMBIOS major and minor version from the raw entry point (root only); nullopt otherwise.
struct SmbiosVersion {
  int major = 0;
  int minor = 0;
};
std::optional<SmbiosVersion> readSmbiosVersion(const std::filesystem::path& sysRoot);

// "OEMID  - rev" from the header of the first readable ACPI root table (root only).
std::optional<std::string> readAcpiOemVersion(const std::filesystem::path& sysRoot);

}  // namespace platform::linuxwmi
