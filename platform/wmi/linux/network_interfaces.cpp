/*
 * Reads the network interfaces from sysfs attributes and, separately, the addresses bound to
 * interfaces from getifaddrs. The first works under whatever root it is given, the second asks the
 * running system. They share no state; an address carries its interface's name, by which the two
 * results can be matched.
 */
#include "platform/wmi/linux/network_interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <memory>

#include "platform/wmi/linux/sysfs_reader.h"

namespace platform::linuxwmi {

namespace fs = std::filesystem;

std::vector<NetworkInterface> readNetworkInterfaces(const fs::path& sysRoot) {
  std::vector<NetworkInterface> interfaces;
  const fs::path folder = sysRoot / "class/net";
  for (const auto& name : listDirectory(folder)) {
    const fs::path entry = folder / name;
    const auto index = readDecimal(entry / "ifindex");
    // class/net can also hold plain files, such as bonding_masters; having no ifindex, they drop
    // out here.
    if (!index) continue;
    NetworkInterface interface;
    interface.name = name;
    interface.index = static_cast<int>(*index);
    interface.hardwareType = static_cast<unsigned>(readDecimal(entry / "type").value_or(0));
    if (readDecimal(entry / "addr_len").value_or(0) == 6) {
      interface.mac = readAttribute(entry / "address");
      if (interface.mac) interface.mac = toUpper(*interface.mac);
    }
    // Reading the speed of a down interface fails, and -1 means the driver does not know.
    if (const auto speed = readDecimal(entry / "speed"); speed && *speed > 0) {
      interface.speedMbps = speed;
    }
    // An unreadable carrier stays unset, which keeps "unknown" apart from "no link".
    if (const auto carrier = readDecimal(entry / "carrier")) interface.carrier = *carrier == 1;
    interface.administrativelyUp = (readHex(entry / "flags").value_or(0) & IFF_UP) != 0;
    interface.devicePlace = resolveUnder(sysRoot, entry / "device");
    interfaces.push_back(std::move(interface));
  }
  std::sort(interfaces.begin(), interfaces.end(),
            [](const auto& a, const auto& b) { return a.index < b.index; });
  return interfaces;
}

std::vector<InterfaceAddress> queryInterfaceAddresses() {
  std::vector<InterfaceAddress> addresses;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return addresses;
  // Frees the list on every way out. The names belong to it, so they are copied into strings
  // below.
  const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owner(list, &::freeifaddrs);
  for (const ifaddrs* item = list; item; item = item->ifa_next) {
    // getifaddrs gives a null address for an interface that has none.
    if (!item->ifa_addr) continue;
    char text[INET6_ADDRSTRLEN] = {};
    const int family = item->ifa_addr->sa_family;
    if (family == AF_INET) {
      ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(item->ifa_addr)->sin_addr, text,
                  sizeof text);
    } else if (family == AF_INET6) {
      ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(item->ifa_addr)->sin6_addr, text,
                  sizeof text);
    } else {
      // Other families, such as the link-layer entries of AF_PACKET, hold no IP address.
      continue;
    }
    addresses.push_back({item->ifa_name, family == AF_INET6, text});
  }
  return addresses;
}

}  // namespace platform::linuxwmi
