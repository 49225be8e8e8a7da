#include "platform/wmi/linux/device_names.h"

#include <mutex>

#include "platform/id_database_reader.h"
#include "platform/wmi/linux/sysfs_reader.h"

namespace platform::linuxwmi {

namespace {

std::string idText(std::uint16_t id) { return toLower(hexText(id, 4)); }

class IdDatabaseNames : public DeviceNames {
 public:
  explicit IdDatabaseNames(std::filesystem::path folder) : folder_(std::move(folder)) {}

  std::optional<std::string> pciVendor(std::uint16_t vendor) const override {
    return vendorName(pci(), vendor);
  }
  std::optional<std::string> pciDevice(std::uint16_t vendor, std::uint16_t device) const override {
    return deviceName(pci(), vendor, device);
  }
  std::optional<std::string> usbVendor(std::uint16_t vendor) const override {
    return vendorName(usb(), vendor);
  }
  std::optional<std::string> usbProduct(std::uint16_t vendor,
                                        std::uint16_t product) const override {
    return deviceName(usb(), vendor, product);
  }

 private:
  static std::optional<std::string> vendorName(const std::optional<IdDatabase>& database,
                                               std::uint16_t vendor) {
    if (!database) return std::nullopt;
    const auto* found = database->findVendor(idText(vendor));
    if (!found) return std::nullopt;
    return found->name;
  }

  static std::optional<std::string> deviceName(const std::optional<IdDatabase>& database,
                                               std::uint16_t vendor, std::uint16_t device) {
    if (!database) return std::nullopt;
    const auto* found = database->findDevice(idText(vendor), idText(device));
    if (!found) return std::nullopt;
    return found->name;
  }

  const std::optional<IdDatabase>& pci() const {
    std::call_once(
        pciOnce_, [this] { pci_ = readIdDatabaseFile(folder_ / "pci.ids", IdDatabaseKind::kPci); });
    return pci_;
  }

  const std::optional<IdDatabase>& usb() const {
    std::call_once(
        usbOnce_, [this] { usb_ = readIdDatabaseFile(folder_ / "usb.ids", IdDatabaseKind::kUsb); });
    return usb_;
  }

  std::filesystem::path folder_;
  mutable std::once_flag pciOnce_, usbOnce_;
  mutable std::optional<IdDatabase> pci_, usb_;
};

}  // namespace

std::shared_ptr<const DeviceNames> idDatabaseNames(const std::filesystem::path& folder) {
  return std::make_shared<IdDatabaseNames>(folder);
}

std::string vendorDisplayName(const std::string& databaseName, bool preferBracket) {
  const auto open = databaseName.find(" [");
  const auto close = databaseName.rfind(']');
  if (open == std::string::npos || close == std::string::npos || close < open) return databaseName;
  return preferBracket ? databaseName.substr(open + 2, close - open - 2)
                       : databaseName.substr(0, open);
}

std::string modelDisplayName(const std::string& databaseName) {
  const auto open = databaseName.find('[');
  const auto close = databaseName.rfind(']');
  if (open == std::string::npos || close == std::string::npos || close < open) return databaseName;
  return databaseName.substr(open + 1, close - open - 1);
}

}  // namespace platform::linuxwmi
