#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform::linuxwmi {

// The opaque middle field of an instance part, stable for the same parent: Windows derives it
// from the parent device; we hash the parent's place in the device tree.
std::string parentHash(const std::string& parentKey);

// The instance part of a PCI function at `place` ("devices/pci0000:00/0000:00:1d.0/0000:02:00.0"):
// depth 3 on the root bus, one more per bridge; location = devfn of the function, then of each
// bridge up to the root bus.
std::string pciInstancePart(const std::filesystem::path& place);

// Depth of a PCI function in the Windows sense (3 on the root bus).
int pciDepth(const std::filesystem::path& place);

}  // namespace platform::linuxwmi
