/*
 * Answers name lookups from four maps that a test fills directly. The overrides pass their map and
 * key to one template, which gives an empty optional for an id not listed; with the maps left
 * empty, no device has a name.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/wmi/linux/device_names.h"

// Names from small tables instead of the system's id databases.
class FakeDeviceNames : public platform::linuxwmi::DeviceNames {
 public:
  using Key = std::pair<std::uint16_t, std::uint16_t>;
  std::map<std::uint16_t, std::string> pciVendors, usbVendors;
  // Keyed by vendor and device together, since a device id has meaning only within its vendor.
  std::map<Key, std::string> pciDevices, usbProducts;

  std::optional<std::string> pciVendor(std::uint16_t vendor) const override {
    return find(pciVendors, vendor);
  }
  std::optional<std::string> pciDevice(std::uint16_t vendor, std::uint16_t device) const override {
    return find(pciDevices, Key{vendor, device});
  }
  std::optional<std::string> usbVendor(std::uint16_t vendor) const override {
    return find(usbVendors, vendor);
  }
  std::optional<std::string> usbProduct(std::uint16_t vendor,
                                        std::uint16_t product) const override {
    return find(usbProducts, Key{vendor, product});
  }

 private:
  template <typename Map, typename K>
  static std::optional<std::string> find(const Map& map, const K& key) {
    const auto found = map.find(key);
    if (found == map.end()) return std::nullopt;
    return found->second;
  }
};
