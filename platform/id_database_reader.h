#pragma once

#include <cstddef>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The two public id database texts differ only in what a doubly indented line means.
enum class IdDatabaseKind {
  kPci,  // subsystems: subsystem vendor id, subsystem device id, name
  kUsb,  // interfaces, which are not kept
};

// Ids are kept as four lower-case hex digits; names as written in the file (UTF-8).
struct IdDatabaseSubsystem {
  std::string subvendorId;
  std::string subdeviceId;
  std::string name;
};

struct IdDatabaseDevice {
  std::string id;
  std::string name;
  std::vector<IdDatabaseSubsystem> subsystems;
};

struct IdDatabaseVendor {
  std::string id;
  std::string name;
  std::vector<IdDatabaseDevice> devices;
};

// Vendors in file order; entries are never merged, so a repeated id appears twice.
struct IdDatabase {
  std::vector<IdDatabaseVendor> vendors;
  std::size_t oddLines = 0;  // lines of the vendor list that could not be read and were skipped

  // The first vendor (device) with the id, or nullptr.
  const IdDatabaseVendor* findVendor(std::string_view vendorId) const;
  const IdDatabaseDevice* findDevice(std::string_view vendorId, std::string_view deviceId) const;
};

// Reads the vendor list of a pci.ids or usb.ids text. Comments, blank lines and the trailing
// sections (device classes and the other tables) are skipped; a line that fits nowhere is
// counted in `oddLines` and skipped. Never fails.
IdDatabase readIdDatabase(std::istream& text, IdDatabaseKind kind);

// The same for a file; nullopt when it cannot be opened.
std::optional<IdDatabase> readIdDatabaseFile(const std::filesystem::path& file,
                                             IdDatabaseKind kind);

}  // namespace platform
