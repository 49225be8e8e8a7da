// The whole inspection of a laptop described by a fake /sys and /proc tree, through the WMI
// stand-in and the Linux provider, as the checker runs it.
#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <gtest/gtest.h>

#include "assessment/assessment_controller.h"
#include "checker/collection_plan.h"
#include "ids/id_resolver.h"
#include "platform/wmi/linux/linux_wmi_provider.h"
#include "platform/wmi/wmi_provider_registry.h"
#include "tests/platform/linux/laptop_machine.h"
#include "tests/support/report_section.h"
#include "tests/support/scoped_working_directory.h"
#include "tests/support/temporary_directory.h"

namespace {

using Instance = ReportInstance;

// Each test gets its own full run: the constructor collects everything and parses the written
// report, and the test bodies only read from the members.
class LaptopInspection : public ::testing::Test {
 protected:
  // The provider member already exists when this body starts. It was given the roots of a still
  // empty tree, so the laptop's files must be written before the first query, which runTasks
  // triggers.
  LaptopInspection() {
    buildLaptop(tree_);
    const auto controller = boost::make_shared<AssessmentController>();
    buildCollectionPlan(
        controller,
        boost::make_shared<PciIdResolver>(std::string(RVB_TEST_DATA) + "/ids/sample_pciids.xml"),
        boost::make_shared<UsbIdResolver>(std::string(RVB_TEST_DATA) + "/ids/sample_usbids.xml"));
    // Status lines are gathered through the callback, so a test can name the collectors that
    // failed even though the run itself is over.
    controller->runTasks([this](const std::string& text) { statusLines_.push_back(text); }, {});
    // The report is written relative to the working directory, so the change must cover both the
    // writing and the reading below. It also keeps test output out of the caller's folder.
    const ScopedWorkingDirectory inFolder(folder_.path());
    boost::property_tree::read_xml(controller->writeReport(), report_);
  }

  // The instances of a section, each as its property texts.
  std::vector<Instance> section(const std::string& name) const {
    return reportSection(report_, name);
  }

  // Gives one text per instance in report order, with a dash for a missing property, so positions
  // in two columns of a section refer to the same instance.
  static std::vector<std::string> column(const std::vector<Instance>& instances,
                                         const std::string& name) {
    std::vector<std::string> values;
    for (const auto& instance : instances) {
      const auto found = instance.find(name);
      values.push_back(found == instance.end() ? "-" : found->second);
    }
    return values;
  }

  // Must be declared before the provider, whose initialiser asks this tree for its roots. Members
  // are built in declaration order and destroyed in reverse, so the tree also outlives the
  // provider.
  FakeMachineTree tree_;
  ScopedWmiProvider provider_{std::make_shared<platform::linuxwmi::LinuxWmiProvider>(
      std::make_shared<platform::linuxwmi::LinuxMachine>(tree_.roots(), laptopQueries(),
                                                         laptopNames()))};
  TemporaryDirectory folder_;
  std::vector<std::string> statusLines_;
  boost::property_tree::ptree report_;
};

TEST_F(LaptopInspection, EveryCollectorSucceeds) {
  std::vector<std::string> failed;
  for (const auto& line : statusLines_) {
    // Empty lines are tolerated here, yet they still count towards the total of twenty checked
    // below.
    if (!line.starts_with("[OK] ") && !line.empty()) failed.push_back(line);
  }
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(failed.empty()) << failed.front();
  EXPECT_EQ(statusLines_.size(), 20u);
}

// Of the 18 devices, nine appear in the PCI section and seven in the USB section, so the bus
// filters must leave the others out.
TEST_F(LaptopInspection, DeviceSectionsKeepTheirBuses) {
  EXPECT_EQ(section("DeviceManager_Information").size(), 18u);
  const auto pci = section("PciDevice_Information");
  EXPECT_EQ(column(pci, "Vendor_Id"),
            (std::vector<std::string>{"8086", "8086", "8086", "8086", "8086", "8086", "8086",
                                      "8086", "144d"}));
  EXPECT_EQ(column(pci, "SubSystem_Id")[0], "-");  // SUBSYS_00000000
  EXPECT_EQ(column(pci, "SubSystem_Id")[1], "17aa2292");
  const auto usb = section("UsbDevice_Information");  // one root hub for the xHCI controller
  // The leading dash is the root hub, which is kept as a USB device although its id has no product
  // field. Equal products stay as separate entries.
  EXPECT_EQ(column(usb, "Device_Id"),
            (std::vector<std::string>{"-", "0610", "c52b", "c52b", "c52b", "c52b", "5583"}));
}

TEST_F(LaptopInspection, LogicalDisksCarryTheirDrivesBus) {
  const auto drives = section("Disk_Information");
  EXPECT_EQ(column(drives, "DeviceID"),
            (std::vector<std::string>{"C:", "D:", "E:", "F:", "G:", "H:"}));
  // Read against the letters above, F: sits on an IDE disk and G: on a USB one, while H: has no
  // drive to take a bus from and so no entry.
  EXPECT_EQ(column(drives, "InterfaceType"),
            (std::vector<std::string>{"SCSI", "SCSI", "SCSI", "IDE", "USB", "-"}));
}

TEST_F(LaptopInspection, DerivedWordsAndOwnVersion) {
  EXPECT_EQ(column(section("CacheMemory_Information"), "Cache_Type"),
            (std::vector<std::string>{"L1", "L2", "L3"}));
  EXPECT_EQ(column(section("AudioDevice_Information"), "StatusInfoText"),
            std::vector<std::string>{"Enabled"});
  const auto version = section("Version_Information");
  // Stops the test on a wrong count, since the next check indexes the first instance.
  ASSERT_EQ(version.size(), 2u);
  EXPECT_EQ(version[0].at("TavloReadyVersion"), "3.0.0");
  EXPECT_EQ(section("CPU_Information")[0].at("L3CacheSize"), "8192");
}

}  // namespace
