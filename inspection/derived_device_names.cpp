#include <algorithm>
#include <cctype>
#include <string>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/regex.hpp>

#include "inspection/derived_device_facts.h"

namespace {

constexpr const char* kPnpDeviceId = "PNPDeviceID";
constexpr const char* kPciBusPrefix = "PCI\\";

const boost::regex& pciDevicePattern() {
  static const boost::regex pattern(R"(^PCI\\)");
  return pattern;
}

const boost::regex& usbDevicePattern() {
  static const boost::regex pattern(R"(^USB\\)");
  return pattern;
}

const boost::regex& pciIdsPattern() {
  static const boost::regex pattern(
      "VEN_([0-9a-fA-F]*)&DEV_([0-9a-fA-F]*)&SUBSYS_([0-9a-fA-F]{4})([0-9a-fA-F]{4})&");
  return pattern;
}

const boost::regex& usbIdsPattern() {
  static const boost::regex pattern(R"(^USB\\VID_([0-9a-fA-F]{4})&PID_([0-9a-fA-F]{4}))");
  return pattern;
}

std::string lower(const std::string& text) {
  std::string lowered = text;
  for (char& ch : lowered) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return lowered;
}

void insert(PropertyMap& instance, const std::string& key, const std::string& value) {
  instance.insert({key, WMIValues{value, ""}});
}

// The PNPDeviceID text, or nullptr when the instance has none.
const std::string* pnpDeviceId(const PropertyMap& instance) {
  const auto found = instance.find(kPnpDeviceId);
  return found == instance.end() ? nullptr : &found->second.value;
}

bool matchesDeviceTest(const PropertyMap& instance, const boost::regex& pattern) {
  const std::string* id = pnpDeviceId(instance);
  if (!id) return false;
  try {
    return boost::regex_search(*id, pattern);
  } catch (const boost::regex_error&) {
    return false;
  }
}

void keepOnly(ResultList& results, bool (*isKept)(const PropertyMap&)) {
  results.erase(std::remove_if(results.begin(), results.end(),
                               [isKept](const auto& instance) { return !isKept(*instance); }),
                results.end());
}

}  // namespace

bool addPciNames(const boost::shared_ptr<SystemInformationViaWmi>& collector,
                 const boost::shared_ptr<PciIdResolver>& pciResolver) {
  try {
    for (const auto& instance : *collector->results()) {
      const std::string* id = pnpDeviceId(*instance);
      boost::smatch ids;
      if (!id || !boost::regex_search(*id, ids, pciIdsPattern())) continue;
      const std::string vendorId = lower(ids[1]);
      const std::string deviceId = lower(ids[2]);
      // Other buses carry the same fields (an audio codec's HDAUDIO\ id): the vendor is a PCI
      // vendor, but the device is the codec's own number, which would name an unrelated PCI
      // device, and the codec writes its subsystem vendor first.
      const bool onPciBus = boost::starts_with(*id, kPciBusPrefix);
      const std::string subsystemKey =
          onPciBus ? lower(ids[4]) + lower(ids[3]) : lower(ids[3]) + lower(ids[4]);
      const std::string vendorName = pciResolver->getVendorName(vendorId);
      const std::string deviceName =
          onPciBus ? pciResolver->getDeviceName(vendorId, deviceId) : kUnknownDevice;
      if (subsystemKey != "00000000") {
        insert(*instance, "SubSystem_Name",
               onPciBus ? pciResolver->getSubSystemName(vendorId, deviceId, subsystemKey)
                        : kUnknownSubSystem);
        insert(*instance, "SubSystem_Id", subsystemKey);
      }
      insert(*instance, "Vendor_Name", vendorName);
      insert(*instance, "Device_Name", deviceName);
      insert(*instance, "Vendor_Id", vendorId);
      insert(*instance, "Device_Id", deviceId);
    }
  } catch (const boost::regex_error&) {
    return false;
  }
  return true;
}

bool addUsbNames(const boost::shared_ptr<SystemInformationViaWmi>& collector,
                 const boost::shared_ptr<UsbIdResolver>& usbResolver) {
  try {
    for (const auto& instance : *collector->results()) {
      const std::string* id = pnpDeviceId(*instance);
      boost::smatch ids;
      if (!id || !boost::regex_search(*id, ids, usbIdsPattern())) continue;
      const std::string vendorId = lower(ids[1]);
      const std::string productId = lower(ids[2]);
      insert(*instance, "Vendor_Name", usbResolver->getVendorName(vendorId));
      insert(*instance, "Vendor_Id", vendorId);
      insert(*instance, "Device_Name", usbResolver->getDeviceName(vendorId, productId));
      insert(*instance, "Device_Id", productId);
    }
  } catch (const boost::regex_error&) {
    return false;
  }
  return true;
}

bool isPciDevice(const PropertyMap& instance) {
  return matchesDeviceTest(instance, pciDevicePattern());
}

bool isUsbDevice(const PropertyMap& instance) {
  return matchesDeviceTest(instance, usbDevicePattern());
}

bool keepPciDevices(const boost::shared_ptr<SystemInformationViaWmi>& collector,
                    const boost::shared_ptr<PciIdResolver>& pciResolver, bool lookUpNames) {
  keepOnly(*collector->results(), &isPciDevice);
  return lookUpNames ? addPciNames(collector, pciResolver) : false;
}

bool keepUsbDevices(const boost::shared_ptr<SystemInformationViaWmi>& collector,
                    const boost::shared_ptr<UsbIdResolver>& usbResolver, bool lookUpNames) {
  keepOnly(*collector->results(), &isUsbDevice);
  return lookUpNames ? addUsbNames(collector, usbResolver) : false;
}
