/*
 * Derives the last part of Windows-style instance ids from a device's path in the sysfs tree. The
 * path components that look like PCI functions form a chain, whose length gives the depth and
 * whose slots give the location. The results depend only on the path text, so an unchanged path
 * keeps its id across runs.
 */
#include "platform/wmi/linux/instance_ids.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/wmi/linux/sysfs_reader.h"

namespace platform::linuxwmi {

namespace {

// A PCI function's folder name: domain (four or more hex digits), bus, device, function,
// "0000:00:1f.3".
bool isPciSlot(std::string_view name) {
  // The host bridge folder "pci0000:00" fails here because 'p' is no hex digit, so it does not add
  // to the depth.
  const std::size_t bus = name.find(':');
  if (bus == std::string_view::npos || bus < 4 || !consistsOf(name.substr(0, bus), isHexDigit)) {
    return false;
  }
  const std::string_view rest = name.substr(bus);  // ":bb:dd.f"
  return rest.size() == 8 && rest[0] == ':' && consistsOf(rest.substr(1, 2), isHexDigit) &&
         rest[3] == ':' && consistsOf(rest.substr(4, 2), isHexDigit) && rest[6] == '.' &&
         rest[7] >= '0' && rest[7] <= '7';
}

// The PCI functions on the way from the host bridge to `place`, outermost first.
std::vector<std::string> pciChain(const std::filesystem::path& place) {
  std::vector<std::string> chain;
  for (const auto& part : place) {
    if (isPciSlot(part.native())) chain.push_back(part.string());
  }
  return chain;
}

// Packs device and function into one byte, the function in the low three bits: "0000:00:1f.3"
// gives 0x1f << 3 | 3 = 0xfb.
unsigned devfn(const std::string& slot) {
  unsigned bus = 0, device = 0, function = 0, domain = 0;
  std::sscanf(slot.c_str(), "%x:%x:%x.%x", &domain, &bus, &device, &function);
  return (device << 3) | function;
}

}  // namespace

// This is the 32-bit FNV-1a hash, where the XOR precedes the multiplication and overflow wraps by
// design. Changing it would change every id built from it.
std::string parentHash(const std::string& parentKey) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : parentKey) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hexTextShort(hash);
}

int pciDepth(const std::filesystem::path& place) {
  return 2 + static_cast<int>(pciChain(place).size());
}

std::string pciInstancePart(const std::filesystem::path& place) {
  const auto chain = pciChain(place);
  std::string location;
  // Walks from the function outwards. For 0000:02:00.0 behind bridge 0000:00:1d.0 the depth is 4
  // and the location is 00 followed by e8.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) location += hexText(devfn(*it), 2);
  return std::to_string(pciDepth(place)) + "&" + parentHash(place.parent_path().string()) + "&0&" +
         location;
}

}  // namespace platform::linuxwmi
