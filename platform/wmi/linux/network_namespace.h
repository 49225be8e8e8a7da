#pragma once

#include <optional>
#include <vector>

#include "platform/wmi/linux/network_interfaces.h"

namespace platform::linuxwmi {

// The interfaces of the process's own network namespace as getifaddrs lists them: name, index,
// hardware type and address, whether up and, when up, whether it has a carrier; nullopt when the
// system cannot be asked.
std::optional<std::vector<NetworkInterface>> queryNamespaceInterfaces();

// /sys shows the network namespace that mounted it, which need not be the process's (a run
// under unshare -n). The interfaces of `own` by index, each as `sysfs` describes it when sysfs
// shows it with the same name, index and hardware address, else as `own` describes it; those
// only sysfs shows belong to another namespace and are left out. Without `own`, `sysfs`.
std::vector<NetworkInterface> interfacesOfOwnNamespace(
    std::vector<NetworkInterface> sysfs, std::optional<std::vector<NetworkInterface>> own);

}  // namespace platform::linuxwmi
