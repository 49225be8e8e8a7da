/*
 * Lists the kernel's modules, loaded or built in, with file, description and whether they provide
 * a filesystem. Names are first gathered from procfs and sysfs, then looked up in the index files
 * under the modules folder. Those files may spell a name with dashes, so their keys go through
 * moduleKey before they are compared. Without the index files, modules are still listed, but with
 * fewer details.
 */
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

// Every driver folder of a bus links the module that holds it, built in or loaded, so this
// finds the drivers without /lib/modules.
std::set<std::string> readDriverModules(const fs::path& sysRoot) {
  std::set<std::string> names;
  const fs::path buses = sysRoot / "bus";
  for (const auto& bus : listDirectory(buses)) {
    const fs::path drivers = buses / bus / "drivers";
    for (const auto& driver : listDirectory(drivers)) {
      // A driver folder without a module link adds nothing.
      if (auto module = linkName(drivers / driver / "module")) names.insert(std::move(*module));
    }
  }
  return names;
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
  // The set merges names found in several sources and puts the result in name order.
  std::set<std::string> names;
  std::istringstream loaded = textLines(procRoot / "modules");
  for (std::string line; std::getline(loaded, line);) {
    const std::string name = line.substr(0, line.find(' '));
    if (!name.empty()) names.insert(name);
  }
  const auto builtin = readBuiltinNames(modulesRoot);
  const auto drivers = readDriverModules(sysRoot);
  const auto fileSystems = readFileSystemTypes(procRoot);
  // /sys/module also lists parts of the kernel that take parameters (printk, rcupdate).
  for (const auto& name : listDirectory(sysRoot / "module")) {
    // Being in modules.builtin is not enough to be listed: the name must also appear under
    // /sys/module. Loaded modules were already added from /proc/modules, so this test decides only
    // about the remaining names.
    if (builtin.count(name) || drivers.count(name) || fileSystems.count(name)) names.insert(name);
  }

  const auto paths = readModulePaths(modulesRoot);
  const auto builtinDescriptions = readBuiltinDescriptions(modulesRoot);
  std::vector<KernelModule> modules;
  for (const auto& name : names) {
    KernelModule module;
    module.name = name;
    // A module with a file takes its description from that file alone; the built-in table is
    // consulted only for names missing from modules.dep.
    if (const auto path = paths.find(name); path != paths.end()) {
      module.path = path->second;
      module.description = readModuleDescription(path->second);
    } else if (const auto found = builtinDescriptions.find(name);
               found != builtinDescriptions.end()) {
      module.description = found->second;
    }
    // This is set only when the module has the same name as a filesystem type, as with ext4.
    module.fileSystem = fileSystems.count(name) > 0;
    modules.push_back(std::move(module));
  }
  return modules;
}

}  // namespace platform::linuxwmi
