#include "platform/display/x11_authority.h"

#include <fstream>
#include <iterator>
#include <string_view>

namespace platform {
namespace {

constexpr std::string_view kCookieName = "MIT-MAGIC-COOKIE-1";

struct Entry {
  std::uint16_t family;
  std::string_view address;
  std::string_view displayNumber;
  std::string_view name;
  std::string_view data;
};

// The authority file is a list of entries: a family, then the address, the display number,
// the credential's name and its data, each a big-endian 16-bit length and that many bytes.
class EntryReader {
 public:
  explicit EntryReader(std::string_view bytes) : rest_(bytes) {}

  // Null at the end of the file and at an entry cut short.
  std::optional<Entry> next() {
    Entry entry{};
    if (!number(entry.family) || !counted(entry.address) || !counted(entry.displayNumber) ||
        !counted(entry.name) || !counted(entry.data)) {
      return std::nullopt;
    }
    return entry;
  }

 private:
  bool number(std::uint16_t& value) {
    if (rest_.size() < 2) return false;
    value = static_cast<std::uint16_t>(static_cast<unsigned char>(rest_[0]) << 8 |
                                       static_cast<unsigned char>(rest_[1]));
    rest_.remove_prefix(2);
    return true;
  }

  bool counted(std::string_view& value) {
    std::uint16_t length = 0;
    if (!number(length) || rest_.size() < length) return false;
    value = rest_.substr(0, length);
    rest_.remove_prefix(length);
    return true;
  }

  std::string_view rest_;
};

}  // namespace

std::optional<std::string> findX11Cookie(const std::filesystem::path& authorityFile,
                                         X11AuthorityFamily family, const std::string& address,
                                         const std::string& displayNumber) {
  std::ifstream in(authorityFile, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EntryReader entries(content);
  while (const auto entry = entries.next()) {
    const bool addressMatches =
        entry->family == static_cast<std::uint16_t>(X11AuthorityFamily::Wild) ||
        (entry->family == static_cast<std::uint16_t>(family) && entry->address == address);
    // An entry without a display number serves every display of its host.
    const bool numberMatches =
        entry->displayNumber.empty() || entry->displayNumber == displayNumber;
    if (addressMatches && numberMatches && entry->name == kCookieName) {
      return std::string(entry->data);
    }
  }
  return std::nullopt;
}

}  // namespace platform
