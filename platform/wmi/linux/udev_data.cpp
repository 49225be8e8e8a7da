/*
 * Reads the property lines udev keeps for a device into a map and undoes the hexadecimal escapes
 * in udev text. The map holds values as stored; decoding is a separate call for the caller to make
 * on encoded values.
 */
#include "platform/wmi/linux/udev_data.h"

#include <cctype>
#include <sstream>

#include "platform/wmi/linux/sysfs_reader.h"

namespace platform::linuxwmi {

std::map<std::string, std::string> readUdevProperties(const std::filesystem::path& runRoot,
                                                      const std::string& deviceKey) {
  std::map<std::string, std::string> properties;
  std::istringstream in = textLines(runRoot / "udev/data" / deviceKey);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("E:")) continue;
    // Splits at the first '=', so a value may hold more of them: "E:ID_MODEL=a=b" has it at 10,
    // giving the key "ID_MODEL" (8 characters from 2) and the value "a=b". A repeated key keeps
    // its last value.
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    properties[line.substr(2, equals - 2)] = line.substr(equals + 1);
  }
  return properties;
}

std::string decodeUdevText(const std::string& encoded) {
  std::string text;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    // An escape needs all four characters: "\x20" becomes one space, while a cut or malformed one
    // such as "\x2" is copied as it stands.
    if (encoded.compare(i, 2, "\\x") == 0 && i + 3 < encoded.size() &&
        std::isxdigit(static_cast<unsigned char>(encoded[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(encoded[i + 3]))) {
      text += static_cast<char>(std::stoi(encoded.substr(i + 2, 2), nullptr, 16));
      // Skips three characters; the loop's own step passes the fourth.
      i += 3;
    } else {
      text += encoded[i];
    }
  }
  return text;
}

}  // namespace platform::linuxwmi
