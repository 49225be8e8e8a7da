#include "platform/wmi/linux/instance_ids.h"

#include <cstdio>
#include <regex>
#include <vector>

#include "platform/wmi/linux/sysfs_reader.h"

namespace platform::linuxwmi {

namespace {

// The PCI functions on the way from the host bridge to `place`, outermost first.
std::vector<std::string> pciChain(const std::filesystem::path& place) {
  static const std::regex kSlot(R"([0-9a-fA-F]{4,}:[0-9a-fA-F]{2}:[0-9a-fA-F]{2}\.[0-7])");
  std::vector<std::string> chain;
  for (const auto& part : place) {
    if (std::regex_match(part.string(), kSlot)) chain.push_back(part.string());
  }
  return chain;
}

unsigned devfn(const std::string& slot) {
  unsigned bus = 0, device = 0, function = 0, domain = 0;
  std::sscanf(slot.c_str(), "%x:%x:%x.%x", &domain, &bus, &device, &function);
  return (device << 3) | function;
}

}  // namespace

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
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) location += hexText(devfn(*it), 2);
  return std::to_string(pciDepth(place)) + "&" + parentHash(place.parent_path().string()) + "&0&" +
         location;
}

}  // namespace platform::linuxwmi
