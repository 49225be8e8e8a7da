#pragma once

#include <cstdint>
#include <optional>

#include "platform/wmi/linux/cpu_topology.h"
#include "platform/wmi/linux/cpuid_query.h"

namespace platform::linuxwmi {

// Sizes in KB of all level-2 and all level-3 caches of a package; nullopt for a level that is
// not described.
struct CacheTotals {
  std::optional<std::uint64_t> l2Kb, l3Kb;
};

// The totals of `package` from the processor's own description of its caches: leaf 4, else the
// extended leaf 0x8000001D when the topology extensions are there, else the level-2 size per
// core and level-3 size of leaf 0x80000006. A cache counts once per group of the package's
// logical processors that share it. Empty when `cpuid` is empty or describes no cache.
CacheTotals cpuidCacheTotals(const CpuidQuery& cpuid, const CpuPackage& package);

}  // namespace platform::linuxwmi
