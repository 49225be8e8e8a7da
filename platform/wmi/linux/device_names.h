#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace platform::linuxwmi {

// Vendor and model names of PCI and USB devices (UTF-8), from the public id databases.
class DeviceNames {
 public:
  virtual ~DeviceNames() = default;
  virtual std::optional<std::string> pciVendor(std::uint16_t vendor) const = 0;
  virtual std::optional<std::string> pciDevice(std::uint16_t vendor,
                                               std::uint16_t device) const = 0;
  virtual std::optional<std::string> usbVendor(std::uint16_t vendor) const = 0;
  virtual std::optional<std::string> usbProduct(std::uint16_t vendor,
                                                std::uint16_t product) const = 0;
};

// Names from <folder>/pci.ids and <folder>/usb.ids, each read on its first use; a missing file
// gives no names.
std::shared_ptr<const DeviceNames> idDatabaseNames(const std::filesystem::path& folder);

// The vendor name with a bracketed short form preferred: "Advanced Micro Devices, Inc.
// [AMD/ATI]" gives "AMD/ATI" for `preferBracket` and "Advanced Micro Devices, Inc." otherwise.
std::string vendorDisplayName(const std::string& databaseName, bool preferBracket);

// The bracketed marketing part of a model name ("GA106 [GeForce RTX 3060]" -> "GeForce RTX
// 3060"), or the whole name when there is none.
std::string modelDisplayName(const std::string& databaseName);

// The name of a device that nothing names, from its class and ids: "Mass Storage (VEN 0781 DEV
// 5583)".
std::string classAndIdsName(const std::string& className, std::uint16_t vendor,
                            std::uint16_t device);

// The manufacturer Windows gives a device whose vendor it has no name for.
inline constexpr const char* kStandardSystemDevices = "(Standard system devices)";

}  // namespace platform::linuxwmi
