#include "platform/wmi/linux/kernel_modules.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "platform/elf_section.h"
#include "platform/regular_file.h"
#include "platform/wmi/linux/sysfs_reader.h"

namespace platform::linuxwmi {

namespace fs = std::filesystem;

namespace {

// Module names use '_' where file names may use '-'.
std::string moduleKey(std::string name) {
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

// Cutting at ".ko" also removes a compression suffix: "kernel/sound/pci/snd-hda-intel.ko.xz" gives
// "snd_hda_intel". A name without ".ko" is kept whole, since substr accepts npos as its length.
std::string moduleNameOfFile(const std::string& path) {
  std::string name = fs::path(path).filename().string();
  return moduleKey(name.substr(0, name.find(".ko")));
}

std::map<std::string, std::string> readModulePaths(const fs::path& modulesRoot) {
  std::map<std::string, std::string> paths;
  std::istringstream in = textLines(modulesRoot / "modules.dep");
  for (std::string line; std::getline(in, line);) {
    // A line reads "file: dependencies", and only the file before the colon is used. Its path is
    // normally relative to modulesRoot; an absolute one would replace that root when joined.
    const std::string file = line.substr(0, line.find(':'));
    if (!file.empty()) paths[moduleNameOfFile(file)] = (modulesRoot / file).string();
  }
  return paths;
}

// modules.builtin.modinfo holds NUL-separated "module.key=value" records.
std::map<std::string, std::string> readBuiltinDescriptions(const fs::path& modulesRoot) {
  std::map<std::string, std::string> descriptions;
  const auto bytes = readRegularFile(modulesRoot / "modules.builtin.modinfo");
  if (!bytes) return descriptions;
  std::istringstream in(*bytes);
  // The records end in NUL, so getline needs that delimiter instead of the newline.
  for (std::string record; std::getline(in, record, '\0');) {
    const auto dot = record.find('.');
    // "description=" has 12 characters, so the text starts at dot + 13. In "usbcore.description=X"
    // the dot is at 7 and the text at 20.
    if (dot == std::string::npos || record.compare(dot + 1, 12, "description=") != 0) continue;
    // emplace keeps the first description when a module has several.
    descriptions.emplace(moduleKey(record.substr(0, dot)), record.substr(dot + 13));
  }
  return descriptions;
}

std::set<std::string> readBuiltinNames(const fs::path& modulesRoot) {
  std::set<std::string> names;
  std::istringstream in = textLines(modulesRoot / "modules.builtin");
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) names.insert(moduleNameOfFile(line));
  }
  return names;
}

std::set<std::string> readFileSystemTypes(const fs::path& procRoot) {
  std::set<std::string> types;
  std::istringstream in = textLines(procRoot / "filesystems");
  for (std::string line; std::getline(in, line);) {
    // The type follows a tab, after "nodev" or nothing: "nodev\tproc" gives "proc" and "\text4"
    // gives "ext4". A line without a tab is taken whole.
    types.insert(trim(line.substr(line.find('\t') == std::string::npos ? 0 : line.find('\t'))));
  }
  return types;
}

// Whether a driver folder holds a device the driver is bound to: a link into <sysRoot>/devices.
bool bindsDevice(const fs::path& sysRoot, const fs::path& driver) {
  for (const auto& entry : listDirectory(driver)) {
    const auto place = resolveUnder(sysRoot, driver / entry);
    if (place && *place->begin() == "devices") return true;
  }
  return false;
}

// The drivers of the buses, loaded or built in, so found without /lib/modules: by the module a
// driver folder links or, as some kernels give built-in drivers no module link, by the folder
// name when the driver is bound to a device.
struct BusDrivers {
  std::set<std::string> modules;  // the module links, which /sys/module lists too
  std::set<std::string> unlinked;
};

BusDrivers readBusDrivers(const fs::path& sysRoot) {
  BusDrivers found;
  const fs::path buses = sysRoot / "bus";
  for (const auto& bus : listDirectory(buses)) {
    const fs::path drivers = buses / bus / "drivers";
    for (const auto& driver : listDirectory(drivers)) {
      if (auto module = linkName(drivers / driver / "module")) {
        found.modules.insert(std::move(*module));
      } else if (bindsDevice(sysRoot, drivers / driver)) {
        found.unlinked.insert(moduleKey(driver));
      }
    }
  }
  return found;
}

}  // namespace

// Returns the first description record of the module's .modinfo section, or nullopt when the
// section cannot be read or has no such record.
std::optional<std::string> readModuleDescription(const fs::path& moduleFile) {
  // Compressed modules (.ko.xz, .ko.zst) are no ELF files and are not looked into.
  const auto modinfo = readElfSection(moduleFile, ".modinfo");
  if (!modinfo) return std::nullopt;
  std::istringstream info(*modinfo);
  for (std::string record; std::getline(info, record, '\0');) {
    if (record.starts_with("description=")) return record.substr(12);
  }
  return std::nullopt;
}

std::vector<KernelModule> readKernelModules(const fs::path& procRoot, const fs::path& sysRoot,
                                            const fs::path& modulesRoot) {
  std::set<std::string> names;
  std::istringstream loaded = textLines(procRoot / "modules");
  for (std::string line; std::getline(loaded, line);) {
    const std::string name = line.substr(0, line.find(' '));
    if (!name.empty()) names.insert(name);
  }
  const auto builtin = readBuiltinNames(modulesRoot);
  auto drivers = readBusDrivers(sysRoot);
  const auto fileSystems = readFileSystemTypes(procRoot);
  // /sys/module also lists parts of the kernel that take parameters (printk, rcupdate).
  for (const auto& name : listDirectory(sysRoot / "module")) {
    if (builtin.count(name) || drivers.modules.count(name) || fileSystems.count(name)) {
      names.insert(name);
    }
  }
  names.merge(drivers.unlinked);

  const auto paths = readModulePaths(modulesRoot);
  const auto builtinDescriptions = readBuiltinDescriptions(modulesRoot);
  std::vector<KernelModule> modules;
  for (const auto& name : names) {
    KernelModule module;
    module.name = name;
    if (const auto path = paths.find(name); path != paths.end()) {
      module.path = path->second;
      module.description = readModuleDescription(path->second);
    } else if (const auto found = builtinDescriptions.find(name);
               found != builtinDescriptions.end()) {
      module.description = found->second;
    }
    module.fileSystem = fileSystems.count(name) > 0;
    modules.push_back(std::move(module));
  }
  return modules;
}

}  // namespace platform::linuxwmi
