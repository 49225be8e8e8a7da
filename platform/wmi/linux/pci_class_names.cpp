/*
 * Picks a descriptive name for a PCI class code by walking a fixed table from the top and taking
 * the first entry that fits. Entries with a subclass stand before the general entry of the same
 * class, so the order of the table decides the result.
 */
#include "platform/wmi/linux/pci_class_names.h"

#include <optional>

namespace platform::linuxwmi {

namespace {

// The first entry whose class matches, and whose subclass matches when it names one.
struct ClassName {
  std::uint8_t baseClass;
  // Empty fits every subclass, so an entry placed after such a one in the same class would never
  // be reached.
  std::optional<std::uint8_t> subClass;
  const char* name;
};
constexpr ClassName kClassNames[] = {
    {0x01, 0x00, "SCSI Controller"},
    {0x01, 0x04, "RAID Controller"},
    {0x01, {}, "Mass Storage Controller"},
    {0x02, 0x00, "Ethernet Controller"},
    {0x02, {}, "Network Controller"},
    {0x03, 0x00, "Video Controller (VGA Compatible)"},
    {0x03, 0x02, "3D Video Controller"},
    {0x03, {}, "Video Controller"},
    {0x04, 0x00, "Multimedia Video Controller"},
    {0x04, 0x01, "Multimedia Audio Controller"},
    {0x04, 0x03, "High Definition Audio Controller"},
    {0x04, {}, "Multimedia Controller"},
    {0x05, {}, "PCI Memory Controller"},
    {0x06, 0x00, "PCI standard host CPU bridge"},
    {0x06, 0x01, "PCI standard ISA bridge"},
    {0x06, 0x04, "PCI standard PCI-to-PCI bridge"},
    {0x07, 0x00, "PCI Serial Port"},
    {0x07, 0x01, "PCI Parallel Port"},
    {0x07, {}, "PCI Simple Communications Controller"},
    {0x08, {}, "Base System Device"},
    {0x0B, 0x40, "Coprocessor"},
    {0x0C, 0x03, "Universal Serial Bus (USB) Controller"},
    {0x0C, 0x05, "SM Bus Controller"},
    {0x10, {}, "PCI Encryption/Decryption Controller"},
    {0x11, {}, "PCI Data Acquisition and Signal Processing Controller"},
};

}  // namespace

// The low byte, prog-if, plays no part. 0x020000 splits into 0x02 and 0x00 and gives "Ethernet
// Controller"; 0x028000 passes that entry and gives "Network Controller".
std::string pciClassName(std::uint32_t classCode) {
  const auto baseClass = static_cast<std::uint8_t>(classCode >> 16);
  const auto subClass = static_cast<std::uint8_t>(classCode >> 8);
  for (const ClassName& entry : kClassNames) {
    // An entry without a subclass compares the wanted subclass with itself, which is always equal.
    if (entry.baseClass == baseClass && entry.subClass.value_or(subClass) == subClass) {
      return entry.name;
    }
  }
  return "PCI Device";
}

}  // namespace platform::linuxwmi
