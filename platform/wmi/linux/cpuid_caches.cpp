#include "platform/wmi/linux/cpuid_caches.h"

#include <bit>
#include <set>
#include <vector>

namespace platform::linuxwmi {

namespace {

constexpr std::uint32_t kCacheParameters = 4;
constexpr std::uint32_t kExtendedFeatures = 0x80000001;
constexpr std::uint32_t kTopologyExtensions = 1u << 22;  // ECX of kExtendedFeatures
constexpr std::uint32_t kLevel2And3PerCore = 0x80000006;
constexpr std::uint32_t kExtendedCacheParameters = 0x8000001D;
// A hypervisor may never end the list with a null cache type.
constexpr std::uint32_t kMostSubleaves = 16;

struct DescribedCache {
  unsigned level = 0;
  std::uint64_t sizeKb = 0;
  std::uint32_t sharingIds = 1;  // logical-processor ids reserved for the sharers of one cache
};

// Leaf 4 and leaf 0x8000001D, laid out alike, describe one cache per sub-leaf up to the first
// with cache type 0.
std::vector<DescribedCache> listedCaches(const CpuidQuery& cpuid, std::uint32_t leaf) {
  std::vector<DescribedCache> caches;
  for (std::uint32_t subleaf = 0; subleaf < kMostSubleaves; ++subleaf) {
    const auto registers = cpuid(leaf, subleaf);
    if (!registers || ((*registers)[0] & 0x1F) == 0) break;
    const auto [eax, ebx, ecx, edx] = *registers;
    const std::uint64_t ways = (ebx >> 22) + 1;
    const std::uint64_t partitions = ((ebx >> 12) & 0x3FF) + 1;
    const std::uint64_t lineBytes = (ebx & 0xFFF) + 1;
    const std::uint64_t sets = std::uint64_t{ecx} + 1;
    caches.push_back(
        {(eax >> 5) & 0x7, ways * partitions * lineBytes * sets / 1024, ((eax >> 14) & 0xFFF) + 1});
  }
  return caches;
}

// How many caches shared by `sharingIds` ids the package holds. The sharers of one cache have
// the same APIC id once the low bits that number them (as many as `sharingIds` needs) are
// dropped. Without APIC ids: the package's logical processors divided by `sharingIds`, rounded
// up, since more ids may be reserved than there are processors (16 for 12 threads).
std::optional<std::uint64_t> cachesInPackage(const CpuPackage& package, std::uint32_t sharingIds) {
  const int sharerBits = std::bit_width(sharingIds - 1);
  if (!package.apicIds.empty()) {
    std::set<std::uint32_t> groups;
    for (const std::uint32_t id : package.apicIds) groups.insert(id >> sharerBits);
    return groups.size();
  }
  if (package.logicalProcessors == 0) return std::nullopt;
  return (package.logicalProcessors + sharingIds - 1) / sharingIds;
}

CacheTotals summed(const std::vector<DescribedCache>& caches, const CpuPackage& package) {
  CacheTotals totals;
  for (const DescribedCache& cache : caches) {
    std::optional<std::uint64_t>* total = cache.level == 2   ? &totals.l2Kb
                                          : cache.level == 3 ? &totals.l3Kb
                                                             : nullptr;
    if (!total) continue;
    if (const auto count = cachesInPackage(package, cache.sharingIds))
      *total = total->value_or(0) + cache.sizeKb * *count;
  }
  return totals;
}

// Processors without the topology extensions give one core's level-2 cache and the level-3
// cache that all cores of the die share, in 512 KB steps.
CacheTotals perCoreTotals(const CpuidQuery& cpuid, const CpuPackage& package) {
  CacheTotals totals;
  const auto registers = cpuid(kLevel2And3PerCore, 0);
  if (!registers) return totals;
  const std::uint64_t l2PerCoreKb = (*registers)[2] >> 16;
  const std::uint64_t l3Kb = std::uint64_t{(*registers)[3] >> 18} * 512;
  if (l2PerCoreKb != 0 && package.cores != 0) totals.l2Kb = l2PerCoreKb * package.cores;
  if (l3Kb != 0) totals.l3Kb = l3Kb;
  return totals;
}

}  // namespace

CacheTotals cpuidCacheTotals(const CpuidQuery& cpuid, const CpuPackage& package) {
  if (!cpuid) return {};
  std::vector<DescribedCache> caches = listedCaches(cpuid, kCacheParameters);
  if (caches.empty()) {
    const auto features = cpuid(kExtendedFeatures, 0);
    if (features && ((*features)[2] & kTopologyExtensions) != 0)
      caches = listedCaches(cpuid, kExtendedCacheParameters);
  }
  if (!caches.empty()) return summed(caches, package);
  return perCoreTotals(cpuid, package);
}

}  // namespace platform::linuxwmi
