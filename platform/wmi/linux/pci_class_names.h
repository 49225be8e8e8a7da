#pragma once

#include <cstdint>
#include <string>

namespace platform::linuxwmi {

// The words Windows names a PCI function by when no driver gives it a name, chosen by its class
// code (class, subclass, prog-if): "Ethernet Controller", "Base System Device"; "PCI Device"
// for a class it has no words for.
std::string pciClassName(std::uint32_t classCode);

}  // namespace platform::linuxwmi
