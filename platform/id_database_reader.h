#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/read_only_file.h"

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

// The vendor lines of a pci.ids or usb.ids file indexed by id, and a vendor's device lines once
// a device of that vendor is asked for, so that the few devices of a machine are named without
// keeping every entry: the file is read a piece at a time, and a name is read from it again when
// asked for. Its answers are those of readIdDatabase with findVendor and findDevice. Lookups
// may come from several threads.
class IdDatabaseIndex {
 public:
  // Nullopt when the file cannot be read; a file of 4 GiB or more gives no names.
  static std::optional<IdDatabaseIndex> of(ReadOnlyFile file);

  // The name as written in the file, or nullopt when the id has no entry (or the file no longer
  // holds it).
  std::optional<std::string> vendorName(std::uint16_t vendor) const;
  std::optional<std::string> deviceName(std::uint16_t vendor, std::uint16_t device) const;

 private:
  struct Entry {
    std::uint32_t key;   // vendor or device id
    std::uint32_t line;  // where the entry's line begins in the file
  };
  struct Vendor {
    Entry entry;
    std::uint32_t devicesEnd;  // where the lines that may name its devices end
  };

  explicit IdDatabaseIndex(ReadOnlyFile file) : file_(std::move(file)) {}

  const std::vector<Entry>& devicesOf(const Vendor& vendor) const;
  std::optional<std::string> nameAt(const Entry& entry) const;
  std::optional<std::string> lineAt(std::uint32_t offset) const;

  ReadOnlyFile file_;
  std::vector<Vendor> vendors_;  // the first of each id, sorted by id
  std::unique_ptr<std::mutex> mutex_ = std::make_unique<std::mutex>();
  // The devices of each vendor asked about so far, sorted by id; by where the vendor's line
  // begins.
  mutable std::map<std::uint32_t, std::vector<Entry>> devices_;
};

// The index of a regular file; nullopt when there is none or it cannot be read.
std::optional<IdDatabaseIndex> indexIdDatabaseFile(const std::filesystem::path& file);

}  // namespace platform
