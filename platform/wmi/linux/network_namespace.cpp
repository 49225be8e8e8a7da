#include "platform/wmi/linux/network_namespace.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>

#include <algorithm>
#include <map>
#include <memory>

#include "platform/wmi/linux/sysfs_reader.h"

namespace platform::linuxwmi {

namespace {

constexpr unsigned kLowerUp = 0x10000;  // IFF_LOWER_UP of <linux/if.h>: the carrier is there

std::string macText(const unsigned char* bytes) {
  std::string text;
  for (int i = 0; i < 6; ++i) text += (i ? ":" : "") + hexText(bytes[i], 2);
  return text;
}

}  // namespace

std::optional<std::vector<NetworkInterface>> queryNamespaceInterfaces() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owner(list, &::freeifaddrs);
  std::map<std::string, NetworkInterface> byName;
  for (const ifaddrs* item = list; item; item = item->ifa_next) {
    // Each interface comes once with its link address, or without one when it has none (a
    // tunnel); the entries of its IP addresses follow.
    const bool link = !item->ifa_addr || item->ifa_addr->sa_family == AF_PACKET;
    if (!link || byName.count(item->ifa_name)) continue;
    NetworkInterface interface;
    interface.name = item->ifa_name;
    if (item->ifa_addr) {
      const auto* address = reinterpret_cast<const sockaddr_ll*>(item->ifa_addr);
      interface.index = address->sll_ifindex;
      interface.hardwareType = address->sll_hatype;
      if (address->sll_halen == 6) interface.mac = macText(address->sll_addr);
    } else {
      interface.index = static_cast<int>(::if_nametoindex(item->ifa_name));
    }
    if (interface.index <= 0) continue;
    interface.administrativelyUp = (item->ifa_flags & IFF_UP) != 0;
    // As in sysfs, a down interface tells no carrier.
    if (interface.administrativelyUp) interface.carrier = (item->ifa_flags & kLowerUp) != 0;
    byName.emplace(interface.name, std::move(interface));
  }
  std::vector<NetworkInterface> interfaces;
  for (auto& [name, interface] : byName) interfaces.push_back(std::move(interface));
  return interfaces;
}

std::vector<NetworkInterface> interfacesOfOwnNamespace(
    std::vector<NetworkInterface> sysfs, std::optional<std::vector<NetworkInterface>> own) {
  if (!own) return sysfs;
  std::vector<NetworkInterface> interfaces;
  for (NetworkInterface& mine : *own) {
    const auto shown = std::find_if(sysfs.begin(), sysfs.end(),
                                    [&](const auto& entry) { return entry.name == mine.name; });
    const bool same = shown != sysfs.end() && shown->index == mine.index &&
                      (!shown->mac || !mine.mac || *shown->mac == *mine.mac);
    interfaces.push_back(same ? std::move(*shown) : std::move(mine));
  }
  std::sort(interfaces.begin(), interfaces.end(),
            [](const auto& a, const auto& b) { return a.index < b.index; });
  return interfaces;
}

}  // namespace platform::linuxwmi
