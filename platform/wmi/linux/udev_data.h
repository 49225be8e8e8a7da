#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace platform::linuxwmi {

// The E:KEY=value properties udev stored for one device ("b8:1", "n2", "+pci:0000:00:1f.6")
// under <runRoot>/udev/data; empty when udev keeps no database (containers).
std::map<std::string, std::string> readUdevProperties(const std::filesystem::path& runRoot,
                                                      const std::string& deviceKey);

// Undoes udev's \xNN escapes (ID_MODEL_ENC and friends).
std::string decodeUdevText(const std::string& encoded);

}  // namespace platform::linuxwmi
