// The pci.ids/usb.ids text reader on any text, read as either kind: it never fails, and what it
// keeps has the shape the id-file converter relies on. The provider's index of the same text,
// which reads a vendor's devices only when asked for, names what the whole reading names.
#include "platform/id_database_reader.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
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

std::optional<std::string> nameOf(const auto* entry) {
  if (!entry) return std::nullopt;
  return entry->name;
}

// The text as a file of its own, in memory.
std::optional<platform::IdDatabaseIndex> indexOf(const std::string& text) {
  const int file = memfd_create("pci.ids", 0);
  if (file < 0 || write(file, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    std::abort();
  }
  std::optional<platform::IdDatabaseIndex> index =
      platform::indexIdDatabaseFile("/proc/self/fd/" + std::to_string(file));
  close(file);
  return index;
}

void checkIndex(const platform::IdDatabase& database, const std::string& text) {
  const std::optional<platform::IdDatabaseIndex> index = indexOf(text);
  if (!index) std::abort();
  const auto agrees = [&](const std::string& vendor, const std::string& device) {
    const auto vendorId = static_cast<std::uint16_t>(std::stoul(vendor, nullptr, 16));
    const auto deviceId = static_cast<std::uint16_t>(std::stoul(device, nullptr, 16));
    if (index->vendorName(vendorId) != nameOf(database.findVendor(vendor))) std::abort();
    if (index->deviceName(vendorId, deviceId) != nameOf(database.findDevice(vendor, device))) {
      std::abort();
    }
  };
  agrees("0000", "0000");
  // Each entry's devices, which for a repeated vendor id are not the ones that count, and ids
  // that no entry has.
  for (const auto& vendor : database.vendors) {
    agrees(vendor.id, "ffff");
    for (const auto& device : vendor.devices) agrees(vendor.id, device.id);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const auto kind : {platform::IdDatabaseKind::kPci, platform::IdDatabaseKind::kUsb}) {
    std::istringstream in(text);
    const platform::IdDatabase database = platform::readIdDatabase(in, kind);
    check(database);
    if (kind == platform::IdDatabaseKind::kPci) checkIndex(database, text);
  }
  return 0;
}
