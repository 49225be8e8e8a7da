#include "platform/wmi/linux/cpu_topology.h"

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "platform/wmi/linux/sysfs_reader.h"
#include "platform/wmi/real_number.h"

namespace platform::linuxwmi {

namespace fs = std::filesystem;

namespace {

// The whole text must be a number: "12abc" fails the `used` test. std::stoul throws on empty or
// non-numeric text, which becomes nullopt here.
std::optional<unsigned> toUnsigned(const std::string& text) {
  try {
    std::size_t used = 0;
    const unsigned long number = std::stoul(text, &used);
    if (used != text.size()) return std::nullopt;
    return static_cast<unsigned>(number);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The kernel writes the cache size as "1024 KB".
std::optional<std::uint64_t> cpuinfoCacheKb(const std::string& value) {
  if (!value.ends_with(" KB")) return std::nullopt;
  // Dropping the three characters of " KB" leaves "1024" of "1024 KB".
  return toUnsigned(value.substr(0, value.size() - 3));
}

CpuIdentity readIdentity(const fs::path& procRoot) {
  CpuIdentity identity;
  std::istringstream in = textLines(procRoot / "cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (trim(line).empty()) break;  // the first processor's record is enough
    // Splits at the first colon, so a value may contain further ones. Both sides are trimmed
    // because the kernel pads keys with tabs.
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = trim(line.substr(0, colon));
    const std::string value = trim(line.substr(colon + 1));
    if (key == "vendor_id")
      identity.vendorId = value;
    else if (key == "model name")
      identity.modelName = value;
    else if (key == "cpu family")
      identity.family = toUnsigned(value);
    else if (key == "model")
      identity.model = toUnsigned(value);
    else if (key == "stepping")
      identity.stepping = toUnsigned(value);
    else if (key == "cpu MHz")
      identity.megahertz = parseReal(value);
    else if (key == "cache size")
      identity.cacheSizeKb = cpuinfoCacheKb(value);
    else if (key == "flags") {
      // Flags are compared as whole words; a text search for "lm" would also hit "lahf_lm".
      std::istringstream flags(value);
      for (std::string flag; flags >> flag;) identity.longMode |= flag == "lm";
    }
  }
  return identity;
}

// The APIC id of each processor number that cpuinfo lists with one.
std::map<int, std::uint32_t> readApicIds(const fs::path& procRoot) {
  std::map<int, std::uint32_t> apicIds;
  std::istringstream in = textLines(procRoot / "cpuinfo");
  std::optional<unsigned> processor;
  for (std::string line; std::getline(in, line);) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = trim(line.substr(0, colon));
    const std::string value = trim(line.substr(colon + 1));
    if (key == "processor") {
      processor = toUnsigned(value);
    } else if (key == "apicid" && processor) {
      if (const auto id = toUnsigned(value)) apicIds[static_cast<int>(*processor)] = *id;
    }
  }
  return apicIds;
}

// Sizes such as "48K" or "2048K" or "32M" in KB.
std::optional<std::uint64_t> cacheKb(const std::string& size) {
  // back() must not be called on an empty string.
  if (size.empty()) return std::nullopt;
  const char unit = size.back();
  // A final digit means there is no unit and the number is already in KB; otherwise the last
  // character is cut off. "48K" gives 48, and "32M" gives 32 * 1024 = 32768.
  const auto number = toUnsigned(
      std::isdigit(static_cast<unsigned char>(unit)) ? size : size.substr(0, size.size() - 1));
  if (!number) return std::nullopt;
  if (unit == 'M') return std::uint64_t{*number} * 1024;
  if (unit == 'G') return std::uint64_t{*number} * 1024 * 1024;
  return *number;
}

}  // namespace

// "0-2,8" gives 0, 1, 2, 8. A part that does not parse is skipped, a reversed range adds nothing,
// and an empty list gives an empty result.
std::vector<int> parseCpuList(const std::string& list) {
  std::vector<int> cpus;
  std::istringstream in(list);
  for (std::string range; std::getline(in, range, ',');) {
    int first = 0, last = 0;
    const auto dash = range.find('-');
    try {
      // Without a dash, `dash` is npos and substr() takes the whole part.
      first = std::stoi(range.substr(0, dash));
      last = dash == std::string::npos ? first : std::stoi(range.substr(dash + 1));
    } catch (const std::exception&) {
      continue;
    }
    for (int cpu = first; cpu <= last; ++cpu) cpus.push_back(cpu);
  }
  return cpus;
}

CpuTopology readCpuTopology(const fs::path& procRoot, const fs::path& sysRoot) {
  CpuTopology topology;
  topology.identity = readIdentity(procRoot);

  const fs::path cpuFolder = sysRoot / "devices/system/cpu";
  struct PackageFacts {
    unsigned logical = 0;
    std::set<std::string> cores;
    std::vector<std::uint32_t> apicIds;
    std::map<int, std::uint64_t> cacheKbByLevel;
    std::set<std::tuple<int, std::string, std::string>> cachesSeen;  // level, type, sharing
  };
  std::map<int, PackageFacts> packages;
  const std::map<int, std::uint32_t> apicIds = readApicIds(procRoot);
  for (const int cpu : parseCpuList(readAttribute(cpuFolder / "online").value_or(""))) {
    const fs::path folder = cpuFolder / ("cpu" + std::to_string(cpu));
    const int package =
        static_cast<int>(readDecimal(folder / "topology/physical_package_id").value_or(0));
    PackageFacts& facts = packages[package];
    ++facts.logical;
    if (const auto apicId = apicIds.find(cpu); apicId != apicIds.end())
      facts.apicIds.push_back(apicId->second);
    auto core = readAttribute(folder / "topology/core_cpus_list");
    if (!core) core = readAttribute(folder / "topology/thread_siblings_list");
    facts.cores.insert(core.value_or("cpu" + std::to_string(cpu)));
    for (const auto& index : listDirectory(folder / "cache")) {
      if (!index.starts_with("index")) continue;
      const fs::path cache = folder / "cache" / index;
      const auto level = readDecimal(cache / "level");
      const auto size = cacheKb(readAttribute(cache / "size").value_or(""));
      if (!level || !size) continue;
      // A cache shared by several CPUs shows up under each of them: count it once.
      const auto key =
          std::make_tuple(static_cast<int>(*level), readAttribute(cache / "type").value_or(""),
                          readAttribute(cache / "shared_cpu_list").value_or(index));
      if (facts.cachesSeen.insert(key).second)
        facts.cacheKbByLevel[static_cast<int>(*level)] += *size;
    }
  }
  for (const auto& [id, facts] : packages) {
    CpuPackage package;
    package.logicalProcessors = facts.logical;
    package.cores = static_cast<unsigned>(facts.cores.size());
    const auto level = [&](int number) -> std::optional<std::uint64_t> {
      const auto found = facts.cacheKbByLevel.find(number);
      if (found == facts.cacheKbByLevel.end()) return std::nullopt;
      return found->second;
    };
    package.l1Kb = level(1);
    package.l2Kb = level(2);
    package.l3Kb = level(3);
    package.apicIds = facts.apicIds;
    topology.packages.push_back(package);
  }

  if (const auto nominal = readDecimal(cpuFolder / "cpu0/acpi_cppc/nominal_freq")) {
    topology.nominalMhz = static_cast<unsigned>(*nominal);
  } else if (const auto base = readDecimal(cpuFolder / "cpu0/cpufreq/base_frequency")) {
    topology.nominalMhz = static_cast<unsigned>(*base / 1000);
  }
  return topology;
}

}  // namespace platform::linuxwmi
