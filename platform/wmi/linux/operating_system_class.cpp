/*
 * Builds the single Win32_OperatingSystem instance from /proc/meminfo, os-release and the kernel
 * release. Each source may be missing: numbers and version texts are then passed on as nullopt,
 * while the caption falls back to "Linux". The class definition at the end carries a pointer to
 * the function that builds the instance.
 */
#include <map>
#include <sstream>

#include "platform/wmi/ansi_code_page.h"
#include "platform/wmi/linux/instance_values.h"
#include "platform/wmi/linux/linux_classes.h"
#include "platform/wmi/linux/sysfs_reader.h"

namespace platform::linuxwmi {

namespace fs = std::filesystem;

namespace {

// Maps each meminfo key to its number. For "MemTotal:       16314480 kB" stoull skips the blanks
// and stops before " kB", giving 16314480.
std::map<std::string, std::uint64_t> readMeminfoKb(const fs::path& procRoot) {
  std::map<std::string, std::uint64_t> values;
  std::istringstream in = textLines(procRoot / "meminfo");
  for (std::string line; std::getline(in, line);) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    try {
      // The right side is evaluated first, so a line whose number cannot be parsed throws before a
      // key is added and is simply skipped.
      values[line.substr(0, colon)] = std::stoull(line.substr(colon + 1));
    } catch (const std::exception&) {
    }
  }
  return values;
}

// The file under etc wins over the one under usrLib, and the first PRETTY_NAME line ends the
// search. One matching pair of outer quotes is removed; escapes inside stay as written.
std::optional<std::string> prettyName(const MachineRoots& roots) {
  for (const fs::path& file : {roots.etc / "os-release", roots.usrLib / "os-release"}) {
    std::istringstream in = textLines(file);
    for (std::string line; std::getline(in, line);) {
      if (!line.starts_with("PRETTY_NAME=")) continue;
      std::string value = trim(line.substr(12));
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
          value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
      }
      return value;
    }
  }
  return std::nullopt;
}

std::vector<WmiInstance> instances(const LinuxMachine& machine) {
  const auto memory = readMeminfoKb(machine.roots().proc);
  const auto kb = [&](const char* key) -> std::optional<std::uint64_t> {
    const auto found = memory.find(key);
    if (found == memory.end()) return std::nullopt;
    return found->second;
  };
  std::optional<std::uint64_t> available = kb("MemAvailable");
  if (!available && kb("MemFree") && kb("Buffers") && kb("Cached")) {
    available = *kb("MemFree") + *kb("Buffers") + *kb("Cached");
  }
  const std::string& release = machine.facts().kernelRelease;
  WmiInstance instance;
  setText(instance, "BuildNumber", release.empty() ? std::nullopt : std::optional(release));
  setText(instance, "Caption", prettyName(machine.roots()).value_or("Linux"));
  // The code page the checker narrows every text to.
  setText(instance, "CodeSet", std::string(kAnsiCodePage));
  setUint64(instance, "FreePhysicalMemory", available);
  setUint64(instance, "TotalVisibleMemorySize", kb("MemTotal"));
  // "6.1.0-18-amd64" gives the version 6.1.0, like Windows' major.minor.build.
  const std::string version = release.substr(0, release.find_first_not_of("0123456789."));
  setText(instance, "Version", version.empty() ? std::nullopt : std::optional(version));
  return {instance};
}

}  // namespace

LinuxClass operatingSystemClass() {
  return {classDefinition("Win32_OperatingSystem", {{"BuildNumber", CIM_STRING},
                                                    {"Caption", CIM_STRING},
                                                    {"CodeSet", CIM_STRING},
                                                    {"CSDVersion", CIM_STRING},
                                                    {"FreePhysicalMemory", CIM_UINT64},
                                                    {"TotalVisibleMemorySize", CIM_UINT64},
                                                    {"Version", CIM_STRING}}),
          &instances};
}

}  // namespace platform::linuxwmi
