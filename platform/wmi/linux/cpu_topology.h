#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::linuxwmi {

// What /proc/cpuinfo says about the first processor (they are alike on x86).
struct CpuIdentity {
  std::optional<std::string> vendorId;   // "GenuineIntel"
  std::optional<std::string> modelName;  // brand string
  std::optional<unsigned> family, model, stepping;
  std::optional<double> megahertz;           // "cpu MHz"
  std::optional<std::uint64_t> cacheSizeKb;  // "cache size", the last level's
  bool longMode = false;                     // "lm" flag
};

// One processor package (socket) with its online logical processors and cache totals in KB.
struct CpuPackage {
  unsigned logicalProcessors = 0;
  unsigned cores = 0;
  std::optional<std::uint64_t> l1Kb, l2Kb, l3Kb;  // nullopt when sysfs has no such cache
  std::vector<std::uint32_t> apicIds;             // of those logical processors cpuinfo gives one
};

struct CpuTopology {
  CpuIdentity identity;
  std::vector<CpuPackage> packages;    // by package id
  std::optional<unsigned> nominalMhz;  // CPPC nominal or intel_pstate base frequency
};

// Reads <procRoot>/cpuinfo and the online CPUs under <sysRoot>/devices/system/cpu.
CpuTopology readCpuTopology(const std::filesystem::path& procRoot,
                            const std::filesystem::path& sysRoot);

// The CPU numbers of a kernel cpulist ("0-3,8,10-11").
std::vector<int> parseCpuList(const std::string& list);

}  // namespace platform::linuxwmi
