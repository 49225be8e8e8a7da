#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace platform::linuxwmi {

// The content of a small text file (sysfs attribute, /proc entry) without surrounding white
// space; nullopt when it cannot be read.
std::optional<std::string> readAttribute(const std::filesystem::path& file);

// The content of a text file (readRegularFile) to read line by line; empty when it cannot be read.
std::istringstream textLines(const std::filesystem::path& file);

// An attribute holding a number in hexadecimal ("0x8086", "8086") or, for readDecimal, in
// decimal; nullopt when absent or not a number.
std::optional<std::uint64_t> readHex(const std::filesystem::path& file);
std::optional<std::int64_t> readDecimal(const std::filesystem::path& file);

// Names of the entries of a folder, sorted; empty when it cannot be read.
std::vector<std::string> listDirectory(const std::filesystem::path& folder);

// The last component of a symbolic link's target (the driver name of a "driver" link).
std::optional<std::string> linkName(const std::filesystem::path& link);

// The path of `path` with every link resolved, relative to `root` ("devices/pci0000:00/...");
// nullopt when it does not resolve to a place inside `root`.
std::optional<std::filesystem::path> resolveUnder(const std::filesystem::path& root,
                                                  const std::filesystem::path& path);

// Text helpers shared by the readers.
std::string trim(const std::string& text);
std::string toUpper(std::string text);
std::string toLower(std::string text);
std::string hexText(std::uint64_t number, int digits);  // upper case, zero-padded
std::string hexTextShort(std::uint64_t number);         // upper case, no leading zeros
// Whether `text` is not empty and every character passes `accepts`.
bool consistsOf(std::string_view text, bool (*accepts)(char));
bool isHexDigit(char ch);           // 0-9, a-f, A-F
bool isUpperCaseHexDigit(char ch);  // 0-9, A-F
bool isDecimalDigit(char ch);       // 0-9

}  // namespace platform::linuxwmi
