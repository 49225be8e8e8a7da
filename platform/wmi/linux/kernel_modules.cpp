#include "platform/wmi/linux/kernel_modules.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/wmi/linux/sysfs_reader.h"

namespace platform::linuxwmi {

namespace fs = std::filesystem;

namespace {

// Module names use '_' where file names may use '-'.
std::string moduleKey(std::string name) {
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

std::string moduleNameOfFile(const std::string& path) {
  std::string name = fs::path(path).filename().string();
  return moduleKey(name.substr(0, name.find(".ko")));
}

std::map<std::string, std::string> readModulePaths(const fs::path& modulesRoot) {
  std::map<std::string, std::string> paths;
  std::ifstream in(modulesRoot / "modules.dep");
  for (std::string line; std::getline(in, line);) {
    const std::string file = line.substr(0, line.find(':'));
    if (!file.empty()) paths[moduleNameOfFile(file)] = (modulesRoot / file).string();
  }
  return paths;
}

// modules.builtin.modinfo holds NUL-separated "module.key=value" records.
std::map<std::string, std::string> readBuiltinDescriptions(const fs::path& modulesRoot) {
  std::map<std::string, std::string> descriptions;
  const auto bytes = readFileBytes(modulesRoot / "modules.builtin.modinfo");
  if (!bytes) return descriptions;
  std::istringstream in(*bytes);
  for (std::string record; std::getline(in, record, '\0');) {
    const auto dot = record.find('.');
    if (dot == std::string::npos || record.compare(dot + 1, 12, "description=") != 0) continue;
    descriptions.emplace(moduleKey(record.substr(0, dot)), record.substr(dot + 13));
  }
  return descriptions;
}

std::set<std::string> readBuiltinNames(const fs::path& modulesRoot) {
  std::set<std::string> names;
  std::ifstream in(modulesRoot / "modules.builtin");
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) names.insert(moduleNameOfFile(line));
  }
  return names;
}

std::set<std::string> readFileSystemTypes(const fs::path& procRoot) {
  std::set<std::string> types;
  std::ifstream in(procRoot / "filesystems");
  for (std::string line; std::getline(in, line);) {
    types.insert(trim(line.substr(line.find('\t') == std::string::npos ? 0 : line.find('\t'))));
  }
  return types;
}

template <typename T>
T littleEndian(const std::string& bytes, std::size_t offset) {
  T value = 0;
  for (std::size_t i = sizeof(T); i-- > 0;) {
    value = static_cast<T>((value << 8) | static_cast<unsigned char>(bytes[offset + i]));
  }
  return value;
}

std::string readAt(std::ifstream& in, std::uint64_t offset, std::uint64_t size) {
  std::string bytes(size, '\0');
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  if (!in) return {};
  return bytes;
}

}  // namespace

std::optional<std::string> readModuleDescription(const fs::path& moduleFile) {
  std::ifstream in(moduleFile, std::ios::binary);
  const std::string header = readAt(in, 0, 64);
  // Only 64-bit little-endian ELF: compressed modules (.ko.xz, .ko.zst) are not looked into.
  if (header.size() < 64 ||
      header.compare(0, 4,
                     "\x7f"
                     "ELF") != 0 ||
      header[4] != 2 || header[5] != 1) {
    return std::nullopt;
  }
  const auto sectionsAt = littleEndian<std::uint64_t>(header, 0x28);
  const auto entrySize = littleEndian<std::uint16_t>(header, 0x3A);
  const auto count = littleEndian<std::uint16_t>(header, 0x3C);
  const auto namesIndex = littleEndian<std::uint16_t>(header, 0x3E);
  if (entrySize < 64 || namesIndex >= count) return std::nullopt;
  const std::string sections = readAt(in, sectionsAt, std::uint64_t{entrySize} * count);
  if (sections.empty()) return std::nullopt;
  const auto section = [&](std::size_t i) {
    const std::size_t base = i * entrySize;
    return std::make_tuple(littleEndian<std::uint32_t>(sections, base),
                           littleEndian<std::uint64_t>(sections, base + 0x18),
                           littleEndian<std::uint64_t>(sections, base + 0x20));
  };
  const auto [unused, namesAt, namesSize] = section(namesIndex);
  const std::string names = readAt(in, namesAt, namesSize);
  for (std::size_t i = 0; i < count && !names.empty(); ++i) {
    const auto [nameAt, offset, size] = section(i);
    if (nameAt >= names.size() || std::strcmp(names.c_str() + nameAt, ".modinfo") != 0) continue;
    std::istringstream info(readAt(in, offset, size));
    for (std::string record; std::getline(info, record, '\0');) {
      if (record.starts_with("description=")) return record.substr(12);
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::vector<KernelModule> readKernelModules(const fs::path& procRoot, const fs::path& sysRoot,
                                            const fs::path& modulesRoot) {
  std::set<std::string> names;
  std::ifstream loaded(procRoot / "modules");
  for (std::string line; std::getline(loaded, line);) {
    const std::string name = line.substr(0, line.find(' '));
    if (!name.empty()) names.insert(name);
  }
  const auto builtin = readBuiltinNames(modulesRoot);
  for (const auto& name : listDirectory(sysRoot / "module")) {
    if (builtin.count(name)) names.insert(name);
  }

  const auto paths = readModulePaths(modulesRoot);
  const auto builtinDescriptions = readBuiltinDescriptions(modulesRoot);
  const auto fileSystems = readFileSystemTypes(procRoot);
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
