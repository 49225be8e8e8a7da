#include <cmath>

#include "platform/wmi/linux/cpuid_caches.h"
#include "platform/wmi/linux/instance_values.h"
#include "platform/wmi/linux/linux_classes.h"
#include "platform/wmi/linux/sysfs_reader.h"
#include "platform/wmi/real_number.h"

namespace platform::linuxwmi {

namespace {

// Only these two machine names count as 64-bit. The address width, data width and caption prefix
// all rest on this answer, so a new 64-bit name must be added both here and in architecture().
bool is64BitMachine(const std::string& machine) {
  return machine == "x86_64" || machine == "aarch64";
}

// Maps the kernel's machine name to the number Windows uses for the architecture; a name not
// covered gives nullopt.
std::optional<std::int64_t> architecture(const std::string& machine) {
  if (machine == "x86_64") return 9;
  if (machine == "aarch64") return 12;
  // Accepts i386, i486, i586 and i686. The length is checked first, so the characters read after
  // it exist.
  if (machine.size() == 4 && machine[0] == 'i' && machine[1] >= '3' && machine[1] <= '6' &&
      machine.ends_with("86")) {
    return 0;
  }
  if (machine.starts_with("arm")) return 5;
  return std::nullopt;
}

std::optional<std::int64_t> addressWidth(const std::string& machine) {
  // An unknown machine must stop here, or it would be reported as 32-bit.
  if (!architecture(machine)) return std::nullopt;
  return is64BitMachine(machine) ? 64 : 32;
}

// "Intel64 Family 6 Model 158 Stepping 10", as Windows names the processor.
std::optional<std::string> caption(const CpuIdentity& cpu, const std::string& machine) {
  // All four parts are needed, as a caption with a gap would match no Windows caption.
  if (!cpu.family || !cpu.model || !cpu.stepping || !cpu.vendorId) return std::nullopt;
  std::string prefix;
  // A 32-bit system gets "x86" whatever the vendor. On a 64-bit one the vendor decides:
  // AuthenticAMD, family 23, model 113, stepping 0 gives "AMD64 Family 23 Model 113 Stepping 0",
  // and another vendor gives no caption.
  if (!is64BitMachine(machine))
    prefix = "x86";
  else if (*cpu.vendorId == "GenuineIntel")
    prefix = "Intel64";
  else if (*cpu.vendorId == "AuthenticAMD")
    prefix = "AMD64";
  else
    return std::nullopt;
  return prefix + " Family " + std::to_string(*cpu.family) + " Model " +
         std::to_string(*cpu.model) + " Stepping " + std::to_string(*cpu.stepping);
}

// The SMBIOS family code needs root; the brand string tells the common ones.
std::int64_t familyCode(const CpuIdentity& cpu) {
  const std::string brand = cpu.modelName.value_or("");
  const std::pair<const char*, int> kBrands[] = {
      {"Core(TM) i7", 198}, {"Core(TM) i5", 205}, {"Core(TM) i3", 206}, {"Core(TM) i9", 207},
      {"Xeon", 179},        {"Ryzen", 107},       {"EPYC", 107}};
  // The first text found in the brand string wins. "Intel(R) Core(TM) i5-8400 CPU @ 2.80GHz"
  // passes the i7 entry and gives 205.
  for (const auto& [text, code] : kBrands) {
    if (brand.find(text) != std::string::npos) return code;
  }
  // Catches newer AMD processors whose brand string names neither Ryzen nor EPYC. An empty
  // vendorId compares unequal to the text, so it needs no check of its own.
  if (cpu.vendorId == "AuthenticAMD" && cpu.family && *cpu.family >= 0x17) return 107;
  return 2;
}

// The number of the first "@ 3.20GHz" in a brand string (blanks allowed on both sides of the
// number, a fraction only with digits after its point).
std::optional<std::string> brandGigahertz(const std::string& brand) {
  // Returns the first position whose character is not accepted, at most the string's length, so
  // the result is valid for compare and substr.
  const auto skip = [&brand](std::size_t position, bool (*accepts)(char)) {
    while (position < brand.size() && accepts(brand[position])) ++position;
    return position;
  };
  const auto isBlank = [](char ch) { return ch == ' '; };
  // A "@" without a frequency after it does not end the search; the next one is tried.
  for (std::size_t at = brand.find('@'); at != std::string::npos; at = brand.find('@', at + 1)) {
    const std::size_t number = skip(at + 1, isBlank);
    std::size_t end = skip(number, isDecimalDigit);
    if (end == number) continue;
    // The fraction is taken only if a digit follows the point. In "@ 3.GHz" the number ends before
    // the point, "GHz" does not match there, and the search goes on.
    if (end + 1 < brand.size() && brand[end] == '.' && isDecimalDigit(brand[end + 1])) {
      end = skip(end + 1, isDecimalDigit);
    }
    // Blanks before the unit are skipped for the match but left out of the result: "@ 3.20 GHz"
    // returns "3.20". A string that ends too early compares unequal.
    if (brand.compare(skip(end, isBlank), 3, "GHz") == 0) return brand.substr(number, end - number);
  }
  return std::nullopt;
}

// The nominal clock Windows reports: firmware's nominal frequency, else the brand string's
// "@ 3.20GHz", else the kernel's measured rate.
std::optional<std::int64_t> clockSpeed(const CpuTopology& topology) {
  if (topology.nominalMhz) return *topology.nominalMhz;
  if (const auto number = brandGigahertz(topology.identity.modelName.value_or(""))) {
    // "3.20" becomes 3200. Rounding matters because a product of binary fractions can fall just
    // below the whole number. If parsing fails, the kernel's rate is tried next.
    if (const auto gigahertz = parseReal(*number)) return std::llround(*gigahertz * 1000);
  }
  if (topology.identity.megahertz) return std::llround(*topology.identity.megahertz);
  return std::nullopt;
}

std::optional<std::string> processorId(const LinuxMachine& machine) {
  if (!machine.queries().cpuid) return std::nullopt;
  const auto leaf1 = machine.queries().cpuid(1, 0);
  if (!leaf1) return std::nullopt;
  return hexText((*leaf1)[3], 8) + hexText((*leaf1)[0], 8);
}

// sysfs's cache totals where it lists cache sizes, else the processor's own description.
CacheTotals cacheTotals(const LinuxMachine& machine, const CpuPackage& package) {
  if (package.l1Kb || package.l2Kb || package.l3Kb) return {package.l2Kb, package.l3Kb};
  return cpuidCacheTotals(machine.queries().cpuid, package);
}

std::vector<WmiInstance> instances(const LinuxMachine& machine) {
  const CpuTopology& topology = machine.cpu();
  const CpuIdentity& cpu = topology.identity;
  const std::string& arch = machine.facts().machine;
  std::vector<CpuPackage> packages = topology.packages;
  if (packages.empty() && cpu.vendorId) packages.push_back(CpuPackage{});
  std::vector<WmiInstance> result;
  for (std::size_t i = 0; i < packages.size(); ++i) {
    const CpuPackage& package = packages[i];
    const bool counted = package.logicalProcessors > 0;
    WmiInstance instance;
    setInteger(instance, "AddressWidth", CIM_UINT16, addressWidth(arch));
    setInteger(instance, "Architecture", CIM_UINT16, architecture(arch));
    setText(instance, "Caption", caption(cpu, arch));
    setText(instance, "Description", caption(cpu, arch));
    setInteger(instance, "CurrentClockSpeed", CIM_UINT32, clockSpeed(topology));
    setInteger(instance, "MaxClockSpeed", CIM_UINT32, clockSpeed(topology));
    // Only x86 processors flag long mode; a 64-bit system needs a 64-bit processor anyway.
    setInteger(instance, "DataWidth", CIM_UINT16, cpu.longMode || is64BitMachine(arch) ? 64 : 32);
    setText(instance, "DeviceID", "CPU" + std::to_string(i));
    setInteger(instance, "Family", CIM_UINT16, familyCode(cpu));
    const auto kb = [](const std::optional<std::uint64_t>& size) -> std::optional<std::int64_t> {
      if (!size) return std::nullopt;
      return static_cast<std::int64_t>(*size);
    };
    const CacheTotals caches = cacheTotals(machine, package);
    // Where neither describes a level-2 cache, cpuinfo's cache size is the one figure there is,
    // though it is the last level's.
    setInteger(instance, "L2CacheSize", CIM_UINT32,
               kb(caches.l2Kb ? caches.l2Kb : cpu.cacheSizeKb));
    // Windows shows 0 for a processor without a third-level cache.
    setInteger(instance, "L3CacheSize", CIM_UINT32, caches.l3Kb ? kb(caches.l3Kb) : 0);
    setInteger(instance, "L3CacheSpeed", CIM_UINT32, 0);
    setText(instance, "Manufacturer", cpu.vendorId);
    setText(instance, "Name", cpu.modelName);
    setInteger(instance, "NumberOfCores", CIM_UINT32,
               counted ? std::optional<std::int64_t>(package.cores) : std::nullopt);
    setInteger(instance, "NumberOfLogicalProcessors", CIM_UINT32,
               counted ? std::optional<std::int64_t>(package.logicalProcessors) : std::nullopt);
    setText(instance, "ProcessorId", processorId(machine));
    setInteger(instance, "ProcessorType", CIM_UINT16, 3);
    setText(instance, "SystemName", machine.computerName());
    if (cpu.family) setInteger(instance, "Level", CIM_UINT16, *cpu.family);
    if (cpu.model && cpu.stepping) {
      setInteger(instance, "Revision", CIM_UINT16, ((*cpu.model & 0xFF) << 8) | *cpu.stepping);
    }
    result.push_back(std::move(instance));
  }
  return result;
}

}  // namespace

// Declares the properties with their types; the types given to setInteger above must agree with
// these.
LinuxClass processorClass() {
  return {classDefinition("Win32_Processor", {{"AddressWidth", CIM_UINT16},
                                              {"Architecture", CIM_UINT16},
                                              {"Caption", CIM_STRING},
                                              {"CurrentClockSpeed", CIM_UINT32},
                                              {"CurrentVoltage", CIM_UINT16},
                                              {"DataWidth", CIM_UINT16},
                                              {"Description", CIM_STRING},
                                              {"DeviceID", CIM_STRING},
                                              {"Family", CIM_UINT16},
                                              {"L2CacheSize", CIM_UINT32},
                                              {"L2CacheSpeed", CIM_UINT32},
                                              {"L3CacheSize", CIM_UINT32},
                                              {"L3CacheSpeed", CIM_UINT32},
                                              {"Level", CIM_UINT16},
                                              {"Manufacturer", CIM_STRING},
                                              {"MaxClockSpeed", CIM_UINT32},
                                              {"Name", CIM_STRING},
                                              {"NumberOfCores", CIM_UINT32},
                                              {"NumberOfLogicalProcessors", CIM_UINT32},
                                              {"ProcessorId", CIM_STRING},
                                              {"ProcessorType", CIM_UINT16},
                                              {"Revision", CIM_UINT16},
                                              {"SocketDesignation", CIM_STRING},
                                              {"SystemName", CIM_STRING},
                                              {"Version", CIM_STRING}}),
          &instances};
}

}  // namespace platform::linuxwmi
