/*
 * Checks the word width and virtualisation support that are added to each processor entry, using
 * made-up CPUID answers instead of those of the host. Each case installs a register table for its
 * scope, then collects a two-processor machine from a snapshot with the derived task attached. The
 * table has to be in place before collection, because the task reads it while the collector runs.
 * CPUID describes one processor, so both entries are expected to get the same values.
 */
#include <string>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include "inspection/derived_device_facts.h"
#include "platform/cpuid.h"
#include "platform/wmi/snapshot/scoped_snapshot.h"

namespace {

using boost::placeholders::_1;
using platform::CpuidRegisters;
using platform::CpuidTable;
using platform::ScopedCpuidTable;

// Leaf 0: the highest basic leaf in EAX and the vendor text in EBX, EDX, ECX.
CpuidRegisters vendorLeaf(std::uint32_t basicMax, const char (&vendor)[13]) {
  // Packs four characters with the first in the lowest byte, as the registers hold them: "Genu"
  // gives 0x756E6547. The cast to unsigned char stops a byte above 0x7F from spreading its sign
  // into the upper bits.
  const auto word = [&](int at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(vendor[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(vendor[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(vendor[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(vendor[at + 3])) << 24;
  };
  // The registers are stored in the order EAX, EBX, ECX, EDX, while the text runs EBX, EDX, ECX.
  // That is why the third word comes before the second one.
  return {basicMax, word(0), word(8), word(4)};
}

// Long mode is read from EDX of leaf 0x80000001.
constexpr std::uint32_t kLongMode = 1u << 29;
// Intel's feature bit, in ECX of leaf 1.
constexpr std::uint32_t kVmx = 1u << 5;
// AMD's feature bit, in ECX of leaf 0x80000001 and not in leaf 1.
constexpr std::uint32_t kSvm = 1u << 2;

// The last two fields are the exact texts expected under CpuWidth and VmxSupport.
struct ProcessorCase {
  const char* name;
  CpuidTable table;
  std::string width;
  std::string vmxSupport;
};

// Several rows without support set the other vendor's bit, so the vendor text has to decide which
// bit counts, and an unlisted vendor gets "0" even with both. For the width, leaf 0x80000000 must
// report at least 0x80000001 before the long mode bit is believed: the row answering 0x2 stays
// "32" although the bit is set. If the leaf is reachable but the bit is clear, the result is
// "Unknown" and not "32". The last row swaps two registers, so the vendor is not recognised.
const ProcessorCase kProcessors[] = {
    {"Intel with VMX",
     {{0, vendorLeaf(0x16, "GenuineIntel")},
      {1, {0x906EA, 0, 0x7FFAFBFF, 0xBFEBFBFF}},
      {0x80000000, {0x80000008, 0, 0, 0}},
      {0x80000001, {0, 0, 0x121, 0x2C100800}}},
     "64",
     "1"},
    {"Intel without VMX",
     {{0, vendorLeaf(0x16, "GenuineIntel")},
      {1, {0x906EA, 0, 0x7FFAFBFF & ~kVmx, 0xBFEBFBFF}},
      {0x80000000, {0x80000008, 0, 0, 0}},
      {0x80000001, {0, 0, kSvm, kLongMode}}},
     "64",
     "0"},
    {"AMD with SVM",
     {{0, vendorLeaf(0x10, "AuthenticAMD")},
      {1, {0x870F10, 0, 0, 0}},
      {0x80000000, {0x80000020, 0, 0, 0}},
      {0x80000001, {0, 0, 0x75C237FF, 0x2FD3FBFF}}},
     "64",
     "1"},
    {"AMD without SVM",
     {{0, vendorLeaf(0x10, "AuthenticAMD")},
      {1, {0x870F10, 0, kVmx, 0}},
      {0x80000000, {0x80000020, 0, 0, 0}},
      {0x80000001, {0, 0, 0x75C237FF & ~kSvm, kLongMode}}},
     "64",
     "0"},
    {"32-bit repeating the highest basic leaf",
     {{0, vendorLeaf(0x2, "GenuineIntel")},
      {1, {0x6D8, 0, kVmx, 0}},
      {0x80000000, {0x2, 0, 0, 0}},
      {0x80000001, {0, 0, 0, kLongMode}}},
     "32",
     "1"},
    {"32-bit without extended leaves",
     {{0, vendorLeaf(0x2, "GenuineIntel")}, {1, {0x695, 0, 0, 0}}},
     "32",
     "0"},
    {"extended leaf count below the features leaf",
     {{0, vendorLeaf(0x1, "AuthenticAMD")}, {0x80000000, {0x80000000, 0, 0, 0}}},
     "32",
     "0"},
    {"extended leaves without long mode",
     {{0, vendorLeaf(0xA, "GenuineIntel")},
      {1, {0x6EC, 0, kVmx, 0}},
      {0x80000000, {0x80000008, 0, 0, 0}},
      {0x80000001, {0, 0, 0, 0x00100000}}},
     "Unknown",
     "1"},
    {"another vendor with both feature bits",
     {{0, vendorLeaf(0xD, "CentaurHauls")},
      {1, {0x6F2, 0, kVmx, 0}},
      {0x80000000, {0x80000008, 0, 0, 0}},
      {0x80000001, {0, 0, kSvm, kLongMode}}},
     "64",
     "0"},
    {"vendor text in the wrong registers",
     {{0, {0xD, 0x756E6547, 0x49656E69, 0x6C65746E}}, {1, {0, 0, kVmx, 0}}},
     "32",
     "0"},
};

// One processor already has a width of 16 and the other has none, which shows whether the task
// replaces a value, fills a gap or leaves both alone.
constexpr char kTwoProcessors[] = R"(<machine><class name="Win32_Processor">
  <property name="DeviceID" type="string"/>
  <property name="CpuWidth" type="string"/>
  <instance><value name="DeviceID">CPU0</value><value name="CpuWidth">16</value></instance>
  <instance><value name="DeviceID">CPU1</value></instance>
</class></machine>)";

class ProcessorFactsTest : public ::testing::Test {
 protected:
  // Runs `task` as the derived task of a two-socket processor section.
  boost::shared_ptr<SystemInformationViaWmi> collectWith(const WmiPostTask& task) {
    // VmxSupport is not among the requested properties, so an instance has it only when the task
    // added it.
    auto collector = makeWmiCollector("CPU_Information", "CPU", "Win32_Processor",
                                      boost::make_shared<std::vector<std::string>>(
                                          std::vector<std::string>{"DeviceID", "CpuWidth"}),
                                      task);
    EXPECT_TRUE(collector->collect());
    return collector;
  }

  // The value of `key` in each instance, "<absent>" where there is none.
  static std::vector<std::string> valuesOf(const SystemInformationViaWmi& collector,
                                           const std::string& key) {
    std::vector<std::string> values;
    for (const auto& instance : *collector.results()) {
      const auto found = instance->find(key);
      values.push_back(found == instance->end() ? "<absent>" : found->second.value);
    }
    return values;
  }

  ScopedSnapshot machine_{SnapshotProvider::fromXml(kTwoProcessors)};
};

TEST_F(ProcessorFactsTest, EveryProcessorGetsWidthAndVirtualisation) {
  for (const ProcessorCase& c : kProcessors) {
    SCOPED_TRACE(c.name);
    // Replaces the CPUID answers until the end of this iteration, so no case sees the registers of
    // the one before.
    ScopedCpuidTable processor(c.table);
    EXPECT_EQ(hasHardwareVirtualisation(), c.vmxSupport == "1");
    bool returned = false;
    auto collector = collectWith([&](boost::shared_ptr<SystemInformationViaWmi> self) {
      returned = addProcessorFacts(self, true, true);
      return returned;
    });
    EXPECT_TRUE(returned);
    // Parentheses are needed here: they ask for two copies of the text, one per processor. The
    // class's own 16 must be overwritten, unlike the inserted device names, which give way to
    // existing values.
    EXPECT_EQ(valuesOf(*collector, "CpuWidth"), std::vector<std::string>(2, c.width));
    EXPECT_EQ(valuesOf(*collector, "VmxSupport"), std::vector<std::string>(2, c.vmxSupport));
  }
}

TEST_F(ProcessorFactsTest, FlagsChooseTheSteps) {
  struct Case {
    const char* name;
    bool setWidth;
    bool setVirtualisation;
    std::vector<std::string> width;
    std::vector<std::string> vmxSupport;
  };
  // With the width step off, the values from the class remain: 16 for the first processor and an
  // empty text for the second.
  const Case cases[] = {
      {"width only", true, false, {"64", "64"}, {"<absent>", "<absent>"}},
      {"virtualisation only", false, true, {"16", ""}, {"1", "1"}},
      {"neither", false, false, {"16", ""}, {"<absent>", "<absent>"}},
  };
  // The first table stands for a 64-bit processor with VMX, so a step that runs leaves "64" or
  // "1", which differs from what the class supplies.
  ScopedCpuidTable processor(kProcessors[0].table);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto collector =
        collectWith(boost::bind(&addProcessorFacts, _1, c.setWidth, c.setVirtualisation));
    EXPECT_EQ(valuesOf(*collector, "CpuWidth"), c.width);
    EXPECT_EQ(valuesOf(*collector, "VmxSupport"), c.vmxSupport);
  }
}

// A null collector has to be noticed before any access to its results, both in the combined task
// and in its two steps.
TEST(ProcessorFacts, MissingCollectorGivesFalse) {
  const boost::shared_ptr<SystemInformationViaWmi> none;
  EXPECT_FALSE(addProcessorFacts(none, true, true));
  EXPECT_FALSE(setCpuWidth(none));
  EXPECT_FALSE(setVmxSupport(none));
}

}  // namespace
