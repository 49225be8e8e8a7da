// The pci.ids/usb.ids text reader on any text, read as either kind: it never fails, and what it
// keeps has the shape the id-file converter relies on.
#include "platform/id_database_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// Four lower-case hex digits.
bool isId(const std::string& id) {
  if (id.size() != 4) return false;
  for (const char ch : id) {
    if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) return false;
  }
  return true;
}

void check(const platform::IdDatabase& database) {
  for (const auto& vendor : database.vendors) {
    if (!isId(vendor.id) || vendor.name.empty()) std::abort();
    for (const auto& device : vendor.devices) {
      if (!isId(device.id) || device.name.empty()) std::abort();
      // Ids may repeat: the first vendor with this id has a device with the id, or none.
      const auto* found = database.findDevice(vendor.id, device.id);
      if (found && found->id != device.id) std::abort();
      for (const auto& subsystem : device.subsystems) {
        if (!isId(subsystem.subvendorId) || !isId(subsystem.subdeviceId) ||
            subsystem.name.empty()) {
          std::abort();
        }
      }
    }
    const auto* found = database.findVendor(vendor.id);
    if (!found || found->id != vendor.id) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const auto kind : {platform::IdDatabaseKind::kPci, platform::IdDatabaseKind::kUsb}) {
    std::istringstream in(text);
    check(platform::readIdDatabase(in, kind));
  }
  return 0;
}
