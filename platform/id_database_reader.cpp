#include "platform/id_database_reader.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace platform {
namespace {

constexpr std::size_t kIdLength = 4;

bool isBlank(char ch) { return ch == ' ' || ch == '\t'; }

std::string_view withoutTrailingBlanks(std::string_view line) {
  while (!line.empty() && (isBlank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

std::string_view withoutLeadingBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  return text;
}

// Takes a four-digit hex id and the blanks after it off the front of `text`.
std::optional<std::string> takeId(std::string_view& text) {
  if (text.size() <= kIdLength || !isBlank(text[kIdLength])) return std::nullopt;
  std::string id(text.substr(0, kIdLength));
  for (char& ch : id) {
    if (!std::isxdigit(static_cast<unsigned char>(ch))) return std::nullopt;
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  text = withoutLeadingBlanks(text.substr(kIdLength));
  return id;
}

struct IdAndName {
  std::string id;
  std::string name;
};

std::optional<IdAndName> parseIdAndName(std::string_view text) {
  std::optional<std::string> id = takeId(text);
  if (!id || text.empty()) return std::nullopt;
  return IdAndName{*id, std::string(text)};
}

std::optional<IdDatabaseSubsystem> parseSubsystem(std::string_view text) {
  std::optional<std::string> subvendorId = takeId(text);
  if (!subvendorId) return std::nullopt;
  std::optional<std::string> subdeviceId = takeId(text);
  if (!subdeviceId || text.empty()) return std::nullopt;
  return IdDatabaseSubsystem{*subvendorId, *subdeviceId, std::string(text)};
}

// "C 02  Network controller", "HID 22  ...", "VT 0000  ...": the tables after the vendor list
// open with a word in capitals.
bool isSectionHeader(std::string_view text) {
  const auto word = text.substr(0, text.find(' '));
  return word.size() < text.size() && !word.empty() &&
         std::all_of(word.begin(), word.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; });
}

class Reader {
 public:
  explicit Reader(IdDatabaseKind kind) : kind_(kind) {}

  void readLine(std::string_view line) {
    line = withoutTrailingBlanks(line);
    const std::size_t depth = std::min(line.find_first_not_of('\t'), line.size());
    const std::string_view text = line.substr(depth);
    if (text.empty() || text.front() == '#') return;
    if (depth == 0) {
      readTopLine(text);
    } else if (!inTrailingSection_) {
      readIndentedLine(depth, text);
    }
  }

  IdDatabase take() { return std::move(database_); }

 private:
  void readTopLine(std::string_view text) {
    vendor_ = nullptr;
    device_ = nullptr;
    inTrailingSection_ = false;
    if (auto vendor = parseIdAndName(text)) {
      database_.vendors.push_back({vendor->id, vendor->name, {}});
      vendor_ = &database_.vendors.back();
    } else if (isSectionHeader(text)) {
      inTrailingSection_ = true;
    } else {
      ++database_.oddLines;
    }
  }

  void readIndentedLine(std::size_t depth, std::string_view text) {
    if (depth == 1) {
      device_ = nullptr;
      auto device = vendor_ ? parseIdAndName(text) : std::nullopt;
      if (!device) {
        ++database_.oddLines;
        return;
      }
      vendor_->devices.push_back({device->id, device->name, {}});
      device_ = &vendor_->devices.back();
      return;
    }
    if (depth == 2 && device_ && kind_ == IdDatabaseKind::kUsb) return;  // an interface
    if (depth == 2 && device_) {
      if (auto subsystem = parseSubsystem(text)) {
        device_->subsystems.push_back(std::move(*subsystem));
        return;
      }
    }
    ++database_.oddLines;
  }

  IdDatabaseKind kind_;
  IdDatabase database_;
  IdDatabaseVendor* vendor_ = nullptr;
  IdDatabaseDevice* device_ = nullptr;
  bool inTrailingSection_ = false;
};

}  // namespace

const IdDatabaseVendor* IdDatabase::findVendor(std::string_view vendorId) const {
  auto found = std::find_if(vendors.begin(), vendors.end(),
                            [&](const IdDatabaseVendor& vendor) { return vendor.id == vendorId; });
  return found == vendors.end() ? nullptr : &*found;
}

const IdDatabaseDevice* IdDatabase::findDevice(std::string_view vendorId,
                                               std::string_view deviceId) const {
  const IdDatabaseVendor* vendor = findVendor(vendorId);
  if (!vendor) return nullptr;
  auto found = std::find_if(vendor->devices.begin(), vendor->devices.end(),
                            [&](const IdDatabaseDevice& device) { return device.id == deviceId; });
  return found == vendor->devices.end() ? nullptr : &*found;
}

IdDatabase readIdDatabase(std::istream& text, IdDatabaseKind kind) {
  Reader reader(kind);
  std::string line;
  while (std::getline(text, line)) reader.readLine(line);
  return reader.take();
}

std::optional<IdDatabase> readIdDatabaseFile(const std::filesystem::path& file,
                                             IdDatabaseKind kind) {
  std::ifstream text(file, std::ios::binary);
  if (!text) return std::nullopt;
  return readIdDatabase(text, kind);
}

}  // namespace platform
