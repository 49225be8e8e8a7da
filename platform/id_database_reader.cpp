#include "platform/id_database_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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

// Hands `take` each line of `file` from `begin` to `end` (or the file's end), without its line
// end, with where it begins; reads the file a piece at a time. False when the file cannot be
// read.
template <typename Take>
bool forEachLine(const ReadOnlyFile& file, std::uint64_t begin, std::uint64_t end, Take take) {
  constexpr std::uint64_t kPieceSize = 64 * 1024;
  std::string buffer(std::clamp<std::uint64_t>(end - begin, 1, kPieceSize), '\0');
  std::size_t held = 0;               // bytes of the buffer in use
  std::uint64_t bufferStart = begin;  // where the buffer's first byte is in the file
  while (true) {
    // A line longer than the buffer.
    if (held == buffer.size()) buffer.resize(2 * buffer.size());
    const std::uint64_t left = end - (bufferStart + held);
    std::optional<std::size_t> got = 0;
    if (left > 0) {
      got = file.readInto(bufferStart + held, buffer.data() + held,
                          std::min<std::uint64_t>(buffer.size() - held, left));
    }
    if (!got) return false;
    held += *got;
    const std::string_view text(buffer.data(), held);
    std::size_t start = 0;
    for (std::size_t lineEnd = text.find('\n'); lineEnd != std::string_view::npos;
         lineEnd = text.find('\n', start)) {
      take(text.substr(start, lineEnd - start), bufferStart + start);
      start = lineEnd + 1;
    }
    if (*got == 0) {
      if (start < held) take(text.substr(start), bufferStart + start);
      return true;
    }
    std::memmove(buffer.data(), buffer.data() + start, held - start);
    bufferStart += start;
    held -= start;
  }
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

std::optional<IdDatabaseIndex> IdDatabaseIndex::of(ReadOnlyFile file) {
  IdDatabaseIndex index(std::move(file));
  // Lines are found by 32-bit offsets; a text that large is no id database.
  constexpr std::uint32_t kLargest = std::numeric_limits<std::uint32_t>::max();
  if (index.file_.size().value_or(0) > kLargest) return index;
  // Only the first vendor with an id counts, and only its devices are looked up.
  std::vector<bool> vendorSeen(std::size_t{1} << 16);
  bool inKeptVendor = false;
  const bool read =
      forEachLine(index.file_, 0, kLargest, [&](std::string_view lineText, std::uint64_t start) {
        // Devices, subsystems and interfaces, the bulk of the text, are read when asked for.
        if (lineText.starts_with('\t')) return;
        const auto line = static_cast<std::uint32_t>(start);
        const std::string_view text = splitLine(lineText).text;
        if (text.empty()) return;
        // Any other line at the top ends the vendor before it.
        if (inKeptVendor) index.vendors_.back().devicesEnd = line;
        const std::optional<IdAndName> entry = parseIdAndName(text);
        inKeptVendor = entry && !vendorSeen[entry->id];
        if (inKeptVendor) {
          vendorSeen[entry->id] = true;
          index.vendors_.push_back({{entry->id, line}, kLargest});
        }
      });
  if (!read) return std::nullopt;
  // By id; each id is there once.
  const auto byId = [](const Vendor& left, const Vendor& right) {
    return left.entry.key < right.entry.key;
  };
  if (!std::is_sorted(index.vendors_.begin(), index.vendors_.end(), byId)) {
    std::sort(index.vendors_.begin(), index.vendors_.end(), byId);
  }
  return index;
}

namespace {

// The first entry with the key in entries sorted by key, or nullptr.
template <typename Entries, typename KeyOf>
auto* findFirst(const Entries& entries, std::uint32_t key, KeyOf keyOf) {
  const auto found = std::lower_bound(
      entries.begin(), entries.end(), key,
      [&keyOf](const auto& entry, std::uint32_t wanted) { return keyOf(entry) < wanted; });
  return found == entries.end() || keyOf(*found) != key ? nullptr : &*found;
}

}  // namespace

std::optional<std::string> IdDatabaseIndex::vendorName(std::uint16_t vendor) const {
  const Vendor* found =
      findFirst(vendors_, vendor, [](const Vendor& each) { return each.entry.key; });
  return found ? nameAt(found->entry) : std::nullopt;
}

std::optional<std::string> IdDatabaseIndex::deviceName(std::uint16_t vendor,
                                                       std::uint16_t device) const {
  const Vendor* found =
      findFirst(vendors_, vendor, [](const Vendor& each) { return each.entry.key; });
  if (!found) return std::nullopt;
  std::optional<Entry> entry;
  {
    const std::lock_guard lock(*mutex_);
    const Entry* line =
        findFirst(devicesOf(*found), device, [](const Entry& each) { return each.key; });
    if (line) entry = *line;
  }
  return entry ? nameAt(*entry) : std::nullopt;
}

const std::vector<IdDatabaseIndex::Entry>& IdDatabaseIndex::devicesOf(const Vendor& vendor) const {
  const auto [place, added] = devices_.try_emplace(vendor.entry.line);
  std::vector<Entry>& devices = place->second;
  if (!added) return devices;
  // A file that can no longer be read names none of them.
  forEachLine(file_, vendor.entry.line, vendor.devicesEnd,
              [&devices](std::string_view lineText, std::uint64_t start) {
                const auto [depth, text] = splitLine(lineText);
                if (depth != 1) return;
                if (const std::optional<IdAndName> device = parseIdAndName(text)) {
                  devices.push_back({device->id, static_cast<std::uint32_t>(start)});
                }
              });
  // By id, and stably, so that the first of repeated devices comes first.
  const auto byKey = [](const Entry& left, const Entry& right) { return left.key < right.key; };
  if (!std::is_sorted(devices.begin(), devices.end(), byKey)) {
    std::stable_sort(devices.begin(), devices.end(), byKey);
  }
  return devices;
}

std::optional<std::string> IdDatabaseIndex::nameAt(const Entry& entry) const {
  const std::optional<std::string> line = lineAt(entry.line);
  if (!line) return std::nullopt;
  const std::optional<IdAndName> named = parseIdAndName(splitLine(*line).text);
  if (!named) return std::nullopt;
  return std::string(named->name);
}

std::optional<std::string> IdDatabaseIndex::lineAt(std::uint32_t offset) const {
  std::string line;
  char piece[256];
  while (true) {
    const std::optional<std::size_t> got =
        file_.readInto(offset + line.size(), piece, sizeof piece);
    if (!got) return std::nullopt;
    const std::string_view read(piece, *got);
    const std::size_t end = read.find('\n');
    line.append(read.substr(0, end));
    if (end != std::string_view::npos || *got == 0) return line;
  }
}

std::optional<IdDatabaseIndex> indexIdDatabaseFile(const std::filesystem::path& file) {
  std::optional<ReadOnlyFile> opened = ReadOnlyFile::open(file);
  if (!opened) return std::nullopt;
  return IdDatabaseIndex::of(std::move(*opened));
}

}  // namespace platform
