#include "platform/id_database_reader.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>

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

int hexDigitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// Takes a four-digit hex id and the blanks after it off the front of `text`.
std::optional<std::uint16_t> takeId(std::string_view& text) {
  if (text.size() <= kIdLength || !isBlank(text[kIdLength])) return std::nullopt;
  unsigned id = 0;
  for (std::size_t i = 0; i < kIdLength; ++i) {
    const int digit = hexDigitValue(text[i]);
    if (digit < 0) return std::nullopt;
    id = id << 4 | static_cast<unsigned>(digit);
  }
  text = withoutLeadingBlanks(text.substr(kIdLength));
  return static_cast<std::uint16_t>(id);
}

// Four lower-case hex digits.
std::string idText(std::uint16_t id) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(kIdLength, '0');
  for (std::size_t i = kIdLength; i-- > 0; id >>= 4) text[i] = kDigits[id & 0xF];
  return text;
}

struct IdAndName {
  std::uint16_t id;
  std::string_view name;
};

std::optional<IdAndName> parseIdAndName(std::string_view text) {
  std::optional<std::uint16_t> id = takeId(text);
  if (!id || text.empty()) return std::nullopt;
  return IdAndName{*id, text};
}

std::optional<IdDatabaseSubsystem> parseSubsystem(std::string_view text) {
  std::optional<std::uint16_t> subvendorId = takeId(text);
  if (!subvendorId) return std::nullopt;
  std::optional<std::uint16_t> subdeviceId = takeId(text);
  if (!subdeviceId || text.empty()) return std::nullopt;
  return IdDatabaseSubsystem{idText(*subvendorId), idText(*subdeviceId), std::string(text)};
}

// A line without its line end and trailing blanks, split into its depth (leading tabs) and
// the rest; the rest is empty for a blank line or a comment, which mean nothing.
struct Line {
  std::size_t depth;
  std::string_view text;
};

Line splitLine(std::string_view line) {
  line = withoutTrailingBlanks(line);
  const std::size_t depth = std::min(line.find_first_not_of('\t'), line.size());
  const std::string_view text = line.substr(depth);
  if (!text.empty() && text.front() == '#') return {depth, {}};
  return {depth, text};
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
    const auto [depth, text] = splitLine(line);
    if (text.empty()) return;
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
      database_.vendors.push_back({idText(vendor->id), std::string(vendor->name), {}});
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
      vendor_->devices.push_back({idText(device->id), std::string(device->name), {}});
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

IdDatabaseIndex::IdDatabaseIndex(FileText text) : text_(std::move(text)) {
  const std::string_view whole = text_.view();
  // Lines are found by 32-bit offsets; a text that large is no id database.
  if (whole.size() > std::numeric_limits<std::uint32_t>::max()) return;
  // Only the first vendor with an id counts, and only its devices are looked up.
  std::vector<bool> vendorSeen(std::size_t{1} << 16);
  bool inFirstVendor = false;
  for (std::size_t start = 0; start < whole.size();) {
    const std::size_t end = std::min(whole.find('\n', start), whole.size());
    const std::string_view lineText = whole.substr(start, end - start);
    const auto line = static_cast<std::uint32_t>(start);
    start = end + 1;
    // Subsystems and interfaces, the bulk of the text, are passed over unread.
    if (lineText.starts_with("\t\t")) continue;
    const auto [depth, text] = splitLine(lineText);
    if (text.empty() || depth > 1) continue;
    const std::optional<IdAndName> entry = parseIdAndName(text);
    if (depth == 0) {
      inFirstVendor = entry && !vendorSeen[entry->id];
      if (inFirstVendor) {
        vendorSeen[entry->id] = true;
        vendors_.push_back({entry->id, line});
      }
    } else if (inFirstVendor && entry) {
      devices_.push_back({static_cast<std::uint32_t>(vendors_.back().key << 16 | entry->id), line});
    }
  }
  // By id, and stably, so that the first of repeated devices comes first.
  const auto byKey = [](const Entry& left, const Entry& right) { return left.key < right.key; };
  for (std::vector<Entry>* entries : {&vendors_, &devices_}) {
    if (!std::is_sorted(entries->begin(), entries->end(), byKey)) {
      std::stable_sort(entries->begin(), entries->end(), byKey);
    }
  }
}

std::optional<std::string> IdDatabaseIndex::vendorName(std::uint16_t vendor) const {
  return nameAt(vendors_, vendor);
}

std::optional<std::string> IdDatabaseIndex::deviceName(std::uint16_t vendor,
                                                       std::uint16_t device) const {
  return nameAt(devices_, static_cast<std::uint32_t>(vendor) << 16 | device);
}

std::optional<std::string> IdDatabaseIndex::nameAt(const std::vector<Entry>& entries,
                                                   std::uint32_t key) const {
  const auto found =
      std::lower_bound(entries.begin(), entries.end(), key,
                       [](const Entry& entry, std::uint32_t wanted) { return entry.key < wanted; });
  if (found == entries.end() || found->key != key) return std::nullopt;
  const std::string_view whole = text_.view();
  const std::size_t end = std::min(whole.find('\n', found->line), whole.size());
  const std::string_view line = whole.substr(found->line, end - found->line);
  return std::string(parseIdAndName(splitLine(line).text)->name);
}

std::optional<IdDatabaseIndex> indexIdDatabaseFile(const std::filesystem::path& file) {
  std::optional<FileText> text = FileText::open(file);
  if (!text) return std::nullopt;
  return IdDatabaseIndex(std::move(*text));
}

}  // namespace platform
