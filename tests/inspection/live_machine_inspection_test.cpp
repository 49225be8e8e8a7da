// The whole inspection of the machine the tests run on, compared with what the system's own
// tools and files say. A comparison whose tool or file is missing is skipped, not passed.
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <gtest/gtest.h>

#include "assessment/assessment_controller.h"
#include "checker/collection_plan.h"
#include "ids/id_resolver.h"
#include "platform/wmi/linux/linux_wmi_provider.h"
#include "platform/wmi/wmi_provider_registry.h"
#include "tests/support/report_section.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_working_directory.h"
#include "tests/support/temporary_directory.h"

namespace {

using Instance = ReportInstance;

// One inspection for all tests of this program, as one run of the checker makes it.
class LiveInspection : public ::testing::Test {
 protected:
  // Runs once before the first test and leaves its two results in the static pointers, because
  // gtest makes a new fixture object for each test. The provider guard is declared first, so it
  // stays in place while the plan is built, run and turned into a report.
  static void SetUpTestSuite() {
    report_ = new boost::property_tree::ptree;
    statusLines_ = new std::vector<std::string>;
    const ScopedWmiProvider provider(platform::linuxwmi::makeLiveLinuxWmiProvider());
    const auto controller = boost::make_shared<AssessmentController>();
    buildCollectionPlan(
        controller,
        boost::make_shared<PciIdResolver>(std::string(RVB_TEST_DATA) + "/ids/sample_pciids.xml"),
        boost::make_shared<UsbIdResolver>(std::string(RVB_TEST_DATA) + "/ids/sample_usbids.xml"));
    // Texts are kept in the order they arrive; WhatHoldsOnAnyMachine depends on that, because it
    // exempts the last one from the "[OK] " check.
    controller->runTasks([](const std::string& text) { statusLines_->push_back(text); }, {});
    // The two guards unwind in reverse order, so the working directory is given up before its
    // folder goes, and the report is parsed into memory before either.
    const TemporaryDirectory folder;
    const ScopedWorkingDirectory inFolder(folder.path());
    boost::property_tree::read_xml(controller->writeReport(), *report_);
  }
  static void TearDownTestSuite() {
    delete report_;
    delete statusLines_;
  }

  static std::vector<Instance> section(const std::string& name) {
    return reportSection(*report_, name);
  }

  // Tries fixed folders instead of PATH and returns the standard output of the first copy that
  // exits with 0. A copy that exits otherwise is passed over for the next folder, so nullopt means
  // absent or failing everywhere, and callers then skip or turn to another source.
  static std::optional<std::string> tool(const std::string& program,
                                         const std::vector<std::string>& arguments) {
    for (const char* folder : {"/usr/bin", "/bin", "/usr/sbin", "/sbin"}) {
      const boost::filesystem::path path = boost::filesystem::path(folder) / program;
      if (!boost::filesystem::exists(path)) continue;
      const ProgramResult result = runProgram(path, arguments, boost::filesystem::current_path());
      if (result.exitStatus == 0) return result.out;
    }
    return std::nullopt;
  }

  static boost::property_tree::ptree* report_;
  static std::vector<std::string>* statusLines_;
};

boost::property_tree::ptree* LiveInspection::report_ = nullptr;
std::vector<std::string>* LiveInspection::statusLines_ = nullptr;

TEST_F(LiveInspection, WhatHoldsOnAnyMachine) {
  ASSERT_EQ(statusLines_->size(), 20u);
  for (std::size_t i = 0; i + 1 < statusLines_->size(); ++i) {
    EXPECT_TRUE((*statusLines_)[i].starts_with("[OK] ")) << (*statusLines_)[i];
  }
  EXPECT_EQ(section("OperatingSystem_Information").size(), 1u);
  EXPECT_EQ(section("OperatingSystem_Information")[0].at("CodeSet"), "1252");
  EXPECT_EQ(section("BIOS_Information").size(), 1u);
  EXPECT_EQ(section("ComputerSystem_Information").size(), 1u);
  const auto processors = section("CPU_Information");
  ASSERT_FALSE(processors.empty());
  EXPECT_EQ(processors[0].at("DeviceID"), "CPU0");
  EXPECT_EQ(processors[0].at("ProcessorType"), "3");
  const auto drives = section("Disk_Information");
  ASSERT_FALSE(drives.empty());
  EXPECT_EQ(drives[0].at("DeviceID"), "C:");
  // A machine without adapters passes, since the loop then has nothing to check; the loopback
  // interface must not be listed.
  for (const auto& adapter : section("NetworkAdapter_Information")) {
    EXPECT_NE(adapter.at("NetConnectionID"), "lo");
  }
}

TEST_F(LiveInspection, EveryPciFunctionAppearsWithItsIds) {
  std::vector<std::string> expected;
  if (const auto listing = tool("lspci", {"-n"})) {
    // "00:1f.6 0200: 8086:15be (rev 30)"
    std::istringstream lines(*listing);
    // The sample line yields the ids "8086:15be". The getline drops "(rev 30)", which would
    // otherwise be read as the next slot and shift every later field.
    for (std::string slot, kind, ids; lines >> slot >> kind >> ids;) {
      expected.push_back(ids);
      std::string rest;
      std::getline(lines, rest);
    }
  } else if (boost::filesystem::is_directory("/sys/bus/pci/devices")) {
    for (const auto& entry : boost::filesystem::directory_iterator("/sys/bus/pci/devices")) {
      std::ifstream vendor((entry.path() / "vendor").string()),
          device((entry.path() / "device").string());
      std::string v, d;
      vendor >> v;
      device >> d;
      // The sysfs files hold text such as "0x8086", so cutting two characters from each gives
      // "8086:15be", the same form lspci prints.
      expected.push_back(v.substr(2) + ":" + d.substr(2));
    }
  } else {
    GTEST_SKIP() << "neither lspci nor /sys/bus/pci/devices";
  }
  std::vector<std::string> found;
  for (const auto& device : section("PciDevice_Information")) {
    found.push_back(device.at("Vendor_Id") + ":" + device.at("Device_Id"));
  }
  // Neither side promises an order, so both are sorted. Duplicates stay in the vectors, so two
  // identical cards must be reported twice.
  std::sort(expected.begin(), expected.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
}

TEST_F(LiveInspection, MemorySizeIsMemTotal) {
  std::ifstream meminfo("/proc/meminfo");
  std::string key, kb;
  while (meminfo >> key >> kb && key != "MemTotal:") std::getline(meminfo, key);
  // The loop reads a name and a number, then getline throws away the unit. If the file is missing
  // or ends first, key holds something other than "MemTotal:" and the test is skipped.
  if (key != "MemTotal:") GTEST_SKIP() << "no MemTotal in /proc/meminfo";
  EXPECT_EQ(section("OperatingSystem_Information")[0].at("TotalVisibleMemorySize"), kb);
}

TEST_F(LiveInspection, LogicalProcessorsAreTheOnlineCpus) {
  const auto online = tool("getconf", {"_NPROCESSORS_ONLN"});
  if (!online) GTEST_SKIP() << "no getconf";
  // The counts are summed over the processor instances, so two sockets with 8 logical processors
  // each must match an online count of 16.
  long total = 0;
  for (const auto& processor : section("CPU_Information")) {
    total += std::stol(processor.at("NumberOfLogicalProcessors"));
  }
  EXPECT_EQ(total, std::stol(*online));
}

TEST_F(LiveInspection, RootFilesystemIsDriveCWithItsSize) {
  // With -B1 the size is printed in bytes under a one-word heading, so two extractions reach the
  // number. It is compared as text, without rounding.
  const auto df = tool("df", {"-B1", "--output=size", "/"});
  if (!df) GTEST_SKIP() << "no df";
  std::istringstream lines(*df);
  std::string heading, size;
  lines >> heading >> size;
  const auto drives = section("Disk_Information");
  ASSERT_FALSE(drives.empty());
  EXPECT_EQ(drives[0].at("DeviceID"), "C:");
  EXPECT_EQ(drives[0].at("Size"), size);
}

}  // namespace
