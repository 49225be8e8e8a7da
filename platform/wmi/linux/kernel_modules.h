#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::linuxwmi {

struct KernelModule {
  std::string name;                        // "e1000e"
  std::optional<std::string> description;  // modinfo description
  std::optional<std::string> path;         // the module file; nullopt for built-in code
  bool fileSystem = false;                 // registers a filesystem type
};

// The loaded modules of <procRoot>/modules, those of <sysRoot>/module that hold a bus driver,
// register a filesystem of <procRoot>/filesystems or are listed built in by <modulesRoot>
// (/lib/modules/<release>), and the bus drivers without a module link that are bound to a
// device, with what <modulesRoot> says about them.
std::vector<KernelModule> readKernelModules(const std::filesystem::path& procRoot,
                                            const std::filesystem::path& sysRoot,
                                            const std::filesystem::path& modulesRoot);

// The "description=" field of the .modinfo section of an uncompressed module file.
std::optional<std::string> readModuleDescription(const std::filesystem::path& moduleFile);

}  // namespace platform::linuxwmi
