/*
 * Looks up vendor and device names in pci.ids and usb.ids and shapes raw names into display text.
 * idDatabaseNames() hands out the lookup object, whose public methods go through pci() or usb()
 * and so trigger the indexing. The free functions below it work on plain strings and share no
 * state with it.
 */
#include "platform/wmi/linux/device_names.h"

#include <mutex>

#include "platform/id_database_reader.h"
#include "platform/wmi/linux/sysfs_reader.h"

namespace platform::linuxwmi {

namespace {

// Each file is indexed on its first use, and only the entries asked for are read.
class IdDatabaseNames : public DeviceNames {
 public:
  // Only keeps the folder; no file is opened here.
  explicit IdDatabaseNames(std::filesystem::path folder) : folder_(std::move(folder)) {}

  std::optional<std::string> pciVendor(std::uint16_t vendor) const override {
    // Without an index the lookup gives nullopt, the same as for an unknown id.
    return pci() ? pci()->vendorName(vendor) : std::nullopt;
  }
  std::optional<std::string> pciDevice(std::uint16_t vendor, std::uint16_t device) const override {
    return pci() ? pci()->deviceName(vendor, device) : std::nullopt;
  }
  std::optional<std::string> usbVendor(std::uint16_t vendor) const override {
    return usb() ? usb()->vendorName(vendor) : std::nullopt;
  }
  std::optional<std::string> usbProduct(std::uint16_t vendor,
                                        std::uint16_t product) const override {
    return usb() ? usb()->deviceName(vendor, product) : std::nullopt;
  }

 private:
  const std::optional<IdDatabaseIndex>& pci() const {
    // call_once lets concurrent first callers wait for a single indexing run. An empty result is
    // kept too, so the file is not tried again by this object.
    std::call_once(pciOnce_, [this] { pci_ = indexIdDatabaseFile(folder_ / "pci.ids"); });
    return pci_;
  }

  const std::optional<IdDatabaseIndex>& usb() const {
    std::call_once(usbOnce_, [this] { usb_ = indexIdDatabaseFile(folder_ / "usb.ids"); });
    return usb_;
  }

  std::filesystem::path folder_;
  // Mutable because the const lookups fill these in on first use.
  mutable std::once_flag pciOnce_, usbOnce_;
  mutable std::optional<IdDatabaseIndex> pci_, usb_;
};

}  // namespace

std::shared_ptr<const DeviceNames> idDatabaseNames(const std::filesystem::path& folder) {
  return std::make_shared<IdDatabaseNames>(folder);
}

// "Name Inc. [Short]" gives "Short" with preferBracket, else "Name Inc."; open + 2 steps over the
// blank and the bracket. A name without a bracket pair is returned whole.
std::string vendorDisplayName(const std::string& databaseName, bool preferBracket) {
  const auto open = databaseName.find(" [");
  const auto close = databaseName.rfind(']');
  if (open == std::string::npos || close == std::string::npos || close < open) return databaseName;
  return preferBracket ? databaseName.substr(open + 2, close - open - 2)
                       : databaseName.substr(0, open);
}

// Takes the bracketed part, as in "Chip [Model X]" giving "Model X", and needs no blank before the
// bracket.
std::string modelDisplayName(const std::string& databaseName) {
  const auto open = databaseName.find('[');
  const auto close = databaseName.rfind(']');
  if (open == std::string::npos || close == std::string::npos || close < open) return databaseName;
  return databaseName.substr(open + 1, close - open - 1);
}

// Ids are four hex digits wide: 0x1234 and 0x0056 give "(VEN 1234 DEV 0056)" after the class name.
std::string classAndIdsName(const std::string& className, std::uint16_t vendor,
                            std::uint16_t device) {
  return className + " (VEN " + hexText(vendor, 4) + " DEV " + hexText(device, 4) + ")";
}

}  // namespace platform::linuxwmi
