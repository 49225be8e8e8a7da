/*
 * Lists the processor caches as Win32_CacheMemory instances, using the per-package totals in the
 * machine's CPU topology. cacheMemoryClass() pairs the property list with instances(), which goes
 * through the packages in order and through levels 1 to 3 within each.
 */
#include "platform/wmi/linux/instance_values.h"
#include "platform/wmi/linux/linux_classes.h"

namespace platform::linuxwmi {

namespace {

// One instance per cache level of each package, as the firmware's cache tables list them;
// Windows codes the level as 3 (primary), 4 (secondary), 5 (tertiary).
std::vector<WmiInstance> instances(const LinuxMachine& machine) {
  std::vector<WmiInstance> result;
  for (const CpuPackage& package : machine.cpu().packages) {
    const std::optional<std::uint64_t> sizes[] = {package.l1Kb, package.l2Kb, package.l3Kb};
    for (int level = 1; level <= 3; ++level) {
      // A level the package lacks gives no instance and no gap in the DeviceID numbers, which
      // follow result.size(). With two packages of three levels each, the second package's L2 is
      // "Cache Memory 4".
      if (!sizes[level - 1]) continue;
      // The total in KB over the package's distinct caches of this level: eight 48 KB data and
      // eight 32 KB instruction caches give 640 for L1.
      const auto size = static_cast<std::int64_t>(*sizes[level - 1]);
      WmiInstance instance;
      setText(instance, "DeviceID", "Cache Memory " + std::to_string(result.size()));
      setText(instance, "Name", std::string("Cache Memory"));
      setText(instance, "Purpose", "L" + std::to_string(level) + " Cache");
      setInteger(instance, "Level", CIM_UINT16, level + 2);
      setInteger(instance, "InstalledSize", CIM_UINT32, size);
      setInteger(instance, "MaxCacheSize", CIM_UINT32, size);
      setText(instance, "Status", std::string("OK"));
      result.push_back(std::move(instance));
    }
  }
  return result;
}

}  // namespace

LinuxClass cacheMemoryClass() {
  return {classDefinition("Win32_CacheMemory", {{"DeviceID", CIM_STRING},
                                                {"InstalledSize", CIM_UINT32},
                                                {"Level", CIM_UINT16},
                                                {"MaxCacheSize", CIM_UINT32},
                                                {"Name", CIM_STRING},
                                                {"Purpose", CIM_STRING},
                                                {"Status", CIM_STRING}}),
          &instances};
}

}  // namespace platform::linuxwmi
