// The processor's level-2 and level-3 cache totals per package, from the cache folders of sysfs
// or, where sysfs has none, from the processor's own description of its caches; both ways must
// give the same figures for the same machine.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cpuid.h"
#include "platform/wmi/linux/linux_wmi_provider.h"
#include "tests/platform/linux/fake_device_names.h"
#include "tests/platform/linux/fake_machine_tree.h"
#include "tests/platform/linux/provider_rows.h"

using platform::CpuidTable;
using platform::linuxwmi::LinuxMachine;
using platform::linuxwmi::LinuxWmiProvider;

namespace {

// One cache of every logical processor as sysfs lists it; the logical processors whose APIC
// ids agree once `sharerBits` low bits are dropped share one such cache, as on the hardware.
struct SysfsCache {
  const char* level;
  const char* type;
  const char* size;
  unsigned sharerBits;
};

struct Processor {
  std::string cpuinfo;                 // the lines of one cpuinfo record that name the processor
  std::vector<std::uint32_t> apicIds;  // by processor number, as Linux numbers them
  unsigned threadBits;                 // the APIC id bits that number the threads of a core
  std::vector<SysfsCache> caches;
  CpuidTable registers;
};

// Intel Core i7-8700: 6 cores, 12 threads, 256 KB level-2 per core, 12 MB level-3 shared.
// Registers from a public CPUID listing of an i7-8700 ("Intel(R) Core(TM) i7-8700 CPU @
// 3.20GHz"; leaves 0, 1, 4.0-4.4, 0x80000000, 0x80000001, 0x80000006).
const Processor kCoreI7_8700{
    "vendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\n"
    "model name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\ncache size\t: 12288 KB\n",
    {0, 2, 4, 6, 8, 10, 1, 3, 5, 7, 9, 11},
    1,
    {{"1", "Data", "32K", 1},
     {"1", "Instruction", "32K", 1},
     {"2", "Unified", "256K", 1},
     {"3", "Unified", "12288K", 4}},
    {{0, {0x00000016, 0x756E6547, 0x6C65746E, 0x49656E69}},
     {1, {0x000906EA, 0x09100800, 0x7FFAFBFF, 0xBFEBFBFF}},
     {{4, 0}, {0x1C004121, 0x01C0003F, 0x0000003F, 0x00000000}},
     {{4, 1}, {0x1C004122, 0x01C0003F, 0x0000003F, 0x00000000}},
     {{4, 2}, {0x1C004143, 0x00C0003F, 0x000003FF, 0x00000000}},
     {{4, 3}, {0x1C03C163, 0x03C0003F, 0x00002FFF, 0x00000006}},
     {0x80000000, {0x80000008, 0x00000000, 0x00000000, 0x00000000}},
     {0x80000001, {0x00000000, 0x00000000, 0x00000121, 0x2C100000}},
     {0x80000006, {0x00000000, 0x00000000, 0x01006040, 0x00000000}}}};

std::vector<std::uint32_t> epycApicIds() {
  std::vector<std::uint32_t> ids;
  for (std::uint32_t thread : {0u, 1u}) {
    for (std::uint32_t core = 0; core < 64; ++core) ids.push_back(core * 2 + thread);
  }
  return ids;
}

// AMD EPYC 7742: 64 cores, 128 threads, 512 KB level-2 per core, 16 MB level-3 per four-core
// complex. Registers from InstLatx64's public dump AuthenticAMD0830F10_K17_Rome_CPUID.txt
// (logical processor 0); it has no leaf 4 and describes its caches in leaf 0x8000001D.
const Processor kEpyc7742{
    "vendor_id\t: AuthenticAMD\ncpu family\t: 23\nmodel\t\t: 49\n"
    "model name\t: AMD EPYC 7742 64-Core Processor\ncache size\t: 512 KB\n",
    epycApicIds(),
    1,
    {{"1", "Data", "32K", 1},
     {"1", "Instruction", "32K", 1},
     {"2", "Unified", "512K", 1},
     {"3", "Unified", "16384K", 3}},
    {{0, {0x00000010, 0x68747541, 0x444D4163, 0x69746E65}},
     {1, {0x00830F10, 0x00800800, 0x7EF8320B, 0x178BFBFF}},
     {0x80000000, {0x80000020, 0x68747541, 0x444D4163, 0x69746E65}},
     {0x80000001, {0x00830F10, 0x40000000, 0x75C237FF, 0x2FD3FBFF}},
     {0x80000005, {0xFF40FF40, 0xFF40FF40, 0x20080140, 0x20080140}},
     {0x80000006, {0x48006400, 0x68006400, 0x02006140, 0x08009140}},
     {{0x8000001D, 0}, {0x00004121, 0x01C0003F, 0x0000003F, 0x00000000}},
     {{0x8000001D, 1}, {0x00004122, 0x01C0003F, 0x0000003F, 0x00000000}},
     {{0x8000001D, 2}, {0x00004143, 0x01C0003F, 0x000003FF, 0x00000002}},
     {{0x8000001D, 3}, {0x0001C163, 0x03C0003F, 0x00003FFF, 0x00000001}}}};

// AMD Phenom II X4 965 (family 10h): 4 cores, 512 KB level-2 per core, 6 MB level-3 shared, no
// topology extensions. Registers composed from the documented fields of leaves 0, 1, 0x80000000
// and 0x80000006 for those sizes (16-way level 2, 48-way level 3, 64-byte lines); the rest zero.
const Processor kPhenomII_X4_965{
    "vendor_id\t: AuthenticAMD\ncpu family\t: 16\nmodel\t\t: 4\n"
    "model name\t: AMD Phenom(tm) II X4 965 Processor\ncache size\t: 512 KB\n",
    {0, 1, 2, 3},
    0,
    {{"1", "Data", "64K", 0},
     {"1", "Instruction", "64K", 0},
     {"2", "Unified", "512K", 0},
     {"3", "Unified", "6144K", 2}},
    {{0, {0x00000005, 0x68747541, 0x444D4163, 0x69746E65}},
     {1, {0x00100F43, 0x00000000, 0x00000000, 0x00000000}},
     {0x80000000, {0x8000001B, 0x68747541, 0x444D4163, 0x69746E65}},
     {0x80000001, {0x00100F43, 0x00000000, 0x00000000, 0x00000000}},
     {0x80000006, {0x00000000, 0x00000000, 0x02008140, 0x0030B140}}}};

// The kernel's list of the CPUs among the first `online` whose APIC ids agree above `bits`.
std::string sharingList(const Processor& processor, std::size_t online, std::size_t cpu,
                        unsigned bits) {
  std::string list;
  for (std::size_t other = 0; other < online; ++other) {
    if (processor.apicIds[other] >> bits != processor.apicIds[cpu] >> bits) continue;
    list += (list.empty() ? "" : ",") + std::to_string(other);
  }
  return list;
}

// The first `online` logical processors of `processor` in one package, in cpuinfo (with their
// APIC ids when `withApicIds`) and in sysfs (with cache folders when `withCacheFolders`).
void writeProcessor(const FakeMachineTree& tree, const Processor& processor, std::size_t online,
                    bool withApicIds, bool withCacheFolders) {
  std::string cpuinfo;
  for (std::size_t cpu = 0; cpu < online; ++cpu) {
    const std::string number = std::to_string(cpu);
    cpuinfo += "processor\t: " + number + "\n" + processor.cpuinfo + "physical id\t: 0\n";
    if (withApicIds) cpuinfo += "apicid\t\t: " + std::to_string(processor.apicIds[cpu]) + "\n";
    cpuinfo += "\n";
    const std::string folder = "sys/devices/system/cpu/cpu" + number;
    tree.write(folder + "/topology/physical_package_id", "0");
    tree.write(folder + "/topology/core_cpus_list",
               sharingList(processor, online, cpu, processor.threadBits));
    if (!withCacheFolders) continue;
    for (std::size_t index = 0; index < processor.caches.size(); ++index) {
      const SysfsCache& cache = processor.caches[index];
      const std::string place = folder + "/cache/index" + std::to_string(index);
      tree.write(place + "/level", cache.level);
      tree.write(place + "/type", cache.type);
      tree.write(place + "/size", cache.size);
      tree.write(place + "/shared_cpu_list", sharingList(processor, online, cpu, cache.sharerBits));
    }
  }
  tree.write("proc/cpuinfo", cpuinfo);
  tree.write("sys/devices/system/cpu/online", "0-" + std::to_string(online - 1));
}

TEST(ProcessorCaches, PackageTotalsFromSysfsOrTheProcessorAlike) {
  const struct Case {
    const char* name;
    const Processor& processor;
    std::size_t online;
    bool withApicIds;
    const char* l2CacheSize;
    const char* l3CacheSize;
  } cases[] = {
      {"Intel Core i7-8700", kCoreI7_8700, 12, true, "1536", "12288"},
      {"Intel Core i7-8700 with one thread per core", kCoreI7_8700, 6, true, "1536", "12288"},
      {"Intel Core i7-8700, cpuinfo without APIC ids", kCoreI7_8700, 12, false, "1536", "12288"},
      {"AMD EPYC 7742", kEpyc7742, 128, true, "32768", "262144"},
      {"AMD EPYC 7742 with one thread per core", kEpyc7742, 64, true, "32768", "262144"},
      {"AMD Phenom II X4 965 without topology extensions", kPhenomII_X4_965, 4, true, "2048",
       "6144"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool withCacheFolders : {true, false}) {
      SCOPED_TRACE(withCacheFolders ? "sysfs cache folders" : "no sysfs cache folders");
      FakeMachineTree tree;
      writeProcessor(tree, c.processor, c.online, c.withApicIds, withCacheFolders);
      platform::linuxwmi::SystemQueries queries;
      queries.facts = [] { return platform::linuxwmi::SystemFacts{"host", "6.1.0", "x86_64"}; };
      queries.cpuid = platform::linuxwmi::liveSystemQueries().cpuid;
      const platform::ScopedCpuidTable registers(c.processor.registers);
      const auto processors =
          rowsOf(LinuxWmiProvider(std::make_shared<LinuxMachine>(
                     tree.roots(), queries, std::make_shared<FakeDeviceNames>())),
                 "Win32_Processor");
      ASSERT_EQ(processors.size(), 1u);
      EXPECT_EQ(processors[0].at("L2CacheSize"), c.l2CacheSize);
      EXPECT_EQ(processors[0].at("L3CacheSize"), c.l3CacheSize);
    }
  }
}

}  // namespace
