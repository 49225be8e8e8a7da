#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::linuxwmi {

struct NetworkInterface {
  std::string name;                       // "enp0s31f6"
  int index = 0;                          // ifindex
  unsigned hardwareType = 0;              // ARPHRD_*: 1 Ethernet, 772 loopback ...
  std::optional<std::string> mac;         // "00:80:C7:8F:6C:96"; nullopt unless 6 bytes
  std::optional<std::int64_t> speedMbps;  // nullopt when down or unknown
  std::optional<bool> carrier;
  bool administrativelyUp = false;
  std::optional<std::filesystem::path> devicePlace;  // the bus device, nullopt for virtual ones

  bool loopback() const { return hardwareType == 772; }
};

// The interfaces under <sysRoot>/class/net by index.
std::vector<NetworkInterface> readNetworkInterfaces(const std::filesystem::path& sysRoot);

struct InterfaceAddress {
  std::string interface;
  bool ipv6 = false;
  std::string text;  // "192.168.1.10", "fe80::1c2b:3d4e:5f60:7a8b" (no zone)
};

// The addresses bound to the live system's interfaces (getifaddrs).
std::vector<InterfaceAddress> queryInterfaceAddresses();

}  // namespace platform::linuxwmi
