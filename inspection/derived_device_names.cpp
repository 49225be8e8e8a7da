#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "inspection/derived_device_facts.h"

namespace {

constexpr const char* kPnpDeviceId = "PNPDeviceID";
constexpr const char* kPciBusPrefix = "PCI\\";
constexpr const char* kUsbBusPrefix = "USB\\";

// The id patterns are plain enough to be scanned for: a run of hex digits always ends where
// the '&' after it must stand, so each place where a pattern could begin gives one answer.

bool isHexDigit(char ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// Where the run of hex digits from `position` ends.
std::size_t hexRunEnd(const std::string& text, std::size_t position) {
  while (position < text.size() && isHexDigit(text[position])) ++position;
  return position;
}

// Takes `literal` at `position`, moving past it.
bool take(const std::string& text, std::size_t& position, std::string_view literal) {
  if (text.compare(position, literal.size(), literal) != 0) return false;
  position += literal.size();
  return true;
}

// Takes exactly `count` hex digits at `position`.
std::optional<std::string> takeHex(const std::string& text, std::size_t& position,
                                   std::size_t count) {
  if (hexRunEnd(text, position) - position < count) return std::nullopt;
  position += count;
  return text.substr(position - count, count);
}

struct PciIds {
  std::string vendor, device, subsystemHigh, subsystemLow;  // as written
};

// The first "VEN_<hex>&DEV_<hex>&SUBSYS_<4 hex><4 hex>&" anywhere in `id`.
std::optional<PciIds> findPciIds(const std::string& id) {
  for (std::size_t start = id.find("VEN_"); start != std::string::npos;
       start = id.find("VEN_", start + 1)) {
    std::size_t position = start + 4;
    const std::size_t vendorEnd = hexRunEnd(id, position);
    PciIds ids{id.substr(position, vendorEnd - position), "", "", ""};
    position = vendorEnd;
    if (!take(id, position, "&DEV_")) continue;
    const std::size_t deviceEnd = hexRunEnd(id, position);
    ids.device = id.substr(position, deviceEnd - position);
    position = deviceEnd;
    if (!take(id, position, "&SUBSYS_")) continue;
    const auto high = takeHex(id, position, 4);
    const auto low = high ? takeHex(id, position, 4) : std::nullopt;
    if (!low || !take(id, position, "&")) continue;
    ids.subsystemHigh = *high;
    ids.subsystemLow = *low;
    return ids;
  }
  return std::nullopt;
}

struct UsbIds {
  std::string vendor, product;  // as written
};

// "USB\VID_<4 hex>&PID_<4 hex>" at the start of `id`.
std::optional<UsbIds> findUsbIds(const std::string& id) {
  std::size_t position = 0;
  if (!take(id, position, "USB\\VID_")) return std::nullopt;
  const auto vendor = takeHex(id, position, 4);
  if (!vendor || !take(id, position, "&PID_")) return std::nullopt;
  const auto product = takeHex(id, position, 4);
  if (!product) return std::nullopt;
  return UsbIds{*vendor, *product};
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

bool startsWith(const PropertyMap& instance, const char* prefix) {
  const std::string* id = pnpDeviceId(instance);
  return id && id->starts_with(prefix);
}

void keepOnly(ResultList& results, bool (*isKept)(const PropertyMap&)) {
  results.erase(std::remove_if(results.begin(), results.end(),
                               [isKept](const auto& instance) { return !isKept(*instance); }),
                results.end());
}

}  // namespace

bool addPciNames(const boost::shared_ptr<SystemInformationViaWmi>& collector,
                 const boost::shared_ptr<PciIdResolver>& pciResolver) {
  for (const auto& instance : *collector->results()) {
    const std::string* id = pnpDeviceId(*instance);
    const std::optional<PciIds> ids = id ? findPciIds(*id) : std::nullopt;
    if (!ids) continue;
    const std::string vendorId = lower(ids->vendor);
    const std::string deviceId = lower(ids->device);
    // Other buses carry the same fields (an audio codec's HDAUDIO\ id): the vendor is a PCI
    // vendor, but the device is the codec's own number, which would name an unrelated PCI
    // device, and the codec writes its subsystem vendor first.
    const bool onPciBus = id->starts_with(kPciBusPrefix);
    const std::string subsystemKey = onPciBus
                                         ? lower(ids->subsystemLow) + lower(ids->subsystemHigh)
                                         : lower(ids->subsystemHigh) + lower(ids->subsystemLow);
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
  return true;
}

bool addUsbNames(const boost::shared_ptr<SystemInformationViaWmi>& collector,
                 const boost::shared_ptr<UsbIdResolver>& usbResolver) {
  for (const auto& instance : *collector->results()) {
    const std::string* id = pnpDeviceId(*instance);
    const std::optional<UsbIds> ids = id ? findUsbIds(*id) : std::nullopt;
    if (!ids) continue;
    const std::string vendorId = lower(ids->vendor);
    const std::string productId = lower(ids->product);
    insert(*instance, "Vendor_Name", usbResolver->getVendorName(vendorId));
    insert(*instance, "Vendor_Id", vendorId);
    insert(*instance, "Device_Name", usbResolver->getDeviceName(vendorId, productId));
    insert(*instance, "Device_Id", productId);
  }
  return true;
}

bool isPciDevice(const PropertyMap& instance) { return startsWith(instance, kPciBusPrefix); }

bool isUsbDevice(const PropertyMap& instance) { return startsWith(instance, kUsbBusPrefix); }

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
