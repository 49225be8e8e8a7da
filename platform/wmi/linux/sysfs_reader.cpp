/*
 * Reads small text files, folders and symbolic links of sysfs-like trees and turns them into
 * trimmed text, numbers, sorted names and resolved paths. Failures to read or parse come back as
 * nullopt or an empty result, so callers can treat absent attributes as normal. The number readers
 * build on readAttribute, which trims what readRegularFile returns, and then insist that the whole
 * text is a number. The text helpers work byte by byte and keep no state.
 */
#include "platform/wmi/linux/sysfs_reader.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <memory>
#include <sstream>
#include <system_error>

#include "platform/regular_file.h"

namespace platform::linuxwmi {

namespace fs = std::filesystem;

// NUL bytes count as blanks along with white space. The backward search stops at begin, so text
// made of blanks alone gives an empty string instead of crossed iterators.
std::string trim(const std::string& text) {
  const auto isBlank = [](unsigned char c) { return std::isspace(c) || c == '\0'; };
  auto begin = std::find_if_not(text.begin(), text.end(), isBlank);
  auto end = std::find_if_not(text.rbegin(), std::string::const_reverse_iterator(begin), isBlank);
  return std::string(begin, end.base());
}

std::string toUpper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::string toLower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// digits is a minimum width: hexText(0x2, 4) gives "0002", while hexText(0x12345, 4) keeps all
// five digits. The buffer holds 31 characters, ample for the 16 digits of a 64-bit number, but a
// wider padding would be cut.
std::string hexText(std::uint64_t number, int digits) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*llX", digits, static_cast<unsigned long long>(number));
  return buffer;
}

// A width of 1 adds no padding and still prints zero as "0".
std::string hexTextShort(std::uint64_t number) { return hexText(number, 1); }

bool consistsOf(std::string_view text, bool (*accepts)(char)) {
  return !text.empty() && std::all_of(text.begin(), text.end(), accepts);
}

bool isDecimalDigit(char ch) { return ch >= '0' && ch <= '9'; }

bool isUpperCaseHexDigit(char ch) { return isDecimalDigit(ch) || (ch >= 'A' && ch <= 'F'); }

bool isHexDigit(char ch) { return isUpperCaseHexDigit(ch) || (ch >= 'a' && ch <= 'f'); }

std::istringstream textLines(const fs::path& file) {
  return std::istringstream(readRegularFile(file).value_or(std::string()));
}

std::optional<std::string> readAttribute(const fs::path& file) {
  const auto bytes = readRegularFile(file);
  if (!bytes) return std::nullopt;
  return trim(*bytes);
}

std::optional<std::uint64_t> readHex(const fs::path& file) {
  auto text = readAttribute(file);
  if (!text) return std::nullopt;
  std::string_view digits = *text;
  // std::from_chars does not accept a "0x" prefix in base 16: it would read the 0 and stop at the
  // x, and the check below would reject the text.
  if (digits.starts_with("0x") || digits.starts_with("0X")) digits.remove_prefix(2);
  std::uint64_t number = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), number, 16);
  // The end check refuses trailing text such as "80 86", and a number beyond 64 bits sets error. A
  // bare "0x" leaves no digits and is refused too.
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
    return std::nullopt;
  }
  return number;
}

std::optional<std::int64_t> readDecimal(const fs::path& file) {
  auto text = readAttribute(file);
  if (!text || text->empty()) return std::nullopt;
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
  // A fraction is no number here: "1.5" stops at the point, so end is not the end of the text and
  // the result is nullopt.
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return number;
}

// Read with readdir: a directory iterator makes a whole path of every entry, which in a
// library folder of a thousand files costs more than all the rest of a class.
std::vector<std::string> listDirectory(const fs::path& folder) {
  std::vector<std::string> names;
  // The unique_ptr closes the directory on every way out; it does not call closedir when opendir
  // returned null.
  const std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.c_str()), &::closedir);
  if (!directory) return names;
  while (const dirent* entry = ::readdir(directory.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  // readdir gives no fixed order. Sorting makes results repeatable, and readUsbDevices relies on
  // it to see a hub before the devices behind it.
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> linkName(const fs::path& link) {
  std::error_code error;
  const fs::path target = fs::read_symlink(link, error);
  if (error) return std::nullopt;
  return target.filename().string();
}

std::optional<fs::path> resolveUnder(const fs::path& root, const fs::path& path) {
  std::error_code error;
  const fs::path resolved = fs::canonical(path, error);
  if (error) return std::nullopt;
  const fs::path base = fs::canonical(root, error);
  if (error) return std::nullopt;
  // Both sides are canonical, so comparing them as text is enough. With root "/sys",
  // "/sys/devices/x" gives "devices/x"; a path outside starts with ".." and is refused; the root
  // itself gives ".".
  const fs::path relative = resolved.lexically_relative(base);
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  return relative;
}

}  // namespace platform::linuxwmi
