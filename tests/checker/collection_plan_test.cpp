/*
 * Checks the collection plan by running it against machine snapshots in place of live WMI data and
 * reading back the report it writes. On an empty machine the collectors fail, which still reveals
 * the section order and, through the error texts, the exact queries. Fuller snapshots then go
 * through an external XML reader to check that accented text survives. The last test covers the
 * version comparison that decides whether third-level cache properties are requested.
 */
#include "checker/collection_plan.h"

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <gtest/gtest.h>

#include "assessment/assessment_controller.h"
#include "ids/id_resolver.h"
#include "platform/wmi/snapshot/scoped_snapshot.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_working_directory.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/test_snapshots.h"

namespace {

// A machine that knows no class: every WMI collector fails at its query, and its error text
// shows the query it ran.
constexpr char kEmptyMachine[] = "<machine/>";

// Each pair holds a section's element name and the name of the instances inside it, in report
// order. The second name also appears in the status line, as in "[FAIL] CPU".
const std::vector<std::pair<std::string, std::string>> kSections = {
    {"CPU_Information", "CPU"},
    {"BIOS_Information", "BIOS"},
    {"CacheMemory_Information", "CacheMemory"},
    {"DeviceManager_Information", "Device"},
    {"PciDevice_Information", "PciDevice"},
    {"UsbDevice_Information", "UsbDevice"},
    {"Monitor_Information", "Monitor"},
    {"Disk_Information", "Drive"},
    {"NetworkAdapter_Information", "NetworkAdapter"},
    {"NetworkAdapterConfiguration_Information", "NetworkAdapterConfiguration"},
    {"OperatingSystem_Information", "OperatingSystem"},
    {"SystemDriver_Information", "SystemDriver"},
    {"VideoController_Information", "VideoController"},
    {"AudioDevice_Information", "AudioDevice"},
    {"Codec_Information", "CodecFile"},
    {"ComputerSystem_Information", "ComputerSystem"},
    {"IdeController_Information", "IdeController"},
    {"SCSIController_Information", "SCSIController"},
    {"Version_Information", "Version"}};

// The brackets enclose the whole query, so a match leaves no room for a property added at either
// end or for a different class.
std::string failedQuery(const std::string& query) {
  return "Failed Executing query [" + query + "] against WMI Service";
}

class CollectionPlan : public ::testing::Test {
 protected:
  // Builds the plan, runs it on the empty machine and reads the report it writes.
  boost::property_tree::ptree run(bool newerThanWindows52) {
    const auto controller = boost::make_shared<AssessmentController>();
    const auto pci =
        boost::make_shared<PciIdResolver>(std::string(RVB_TEST_DATA) + "/ids/sample_pciids.xml");
    const auto usb =
        boost::make_shared<UsbIdResolver>(std::string(RVB_TEST_DATA) + "/ids/sample_usbids.xml");
    buildCollectionPlan(controller, pci, usb, [=] { return newerThanWindows52; });
    controller->runTasks([this](const std::string& text) { statusLines_.push_back(text); }, {});
    // The report is written to the working directory under a relative name, so both writing and
    // reading back must happen while this object lives.
    const ScopedWorkingDirectory inFolder(folder_.path());
    boost::property_tree::ptree report;
    boost::property_tree::read_xml(controller->writeReport(), report);
    return report;
  }

  // The section's instances and, per instance, its DebugInfo text.
  static std::vector<std::string> debugTexts(const boost::property_tree::ptree& section) {
    std::vector<std::string> texts;
    for (const auto& [name, node] : section) {
      if (name != "<xmlattr>") texts.push_back(node.get("DebugInfo", std::string("<none>")));
    }
    return texts;
  }

  // Stays in place for the whole test, so the queries made by run() meet the empty machine.
  ScopedSnapshot machine_{SnapshotProvider::fromXml(kEmptyMachine)};
  TemporaryDirectory folder_;
  std::vector<std::string> statusLines_;
};

TEST_F(CollectionPlan, NineteenSectionsInReportOrderAlsoWhenEveryCollectorFails) {
  const auto report = run(true);
  std::vector<std::string> expectedStatus;
  for (const auto& [section, node] : kSections) expectedStatus.push_back("[FAIL] " + node);
  // After the last collector the controller reports one empty text.
  expectedStatus.push_back("");
  EXPECT_EQ(statusLines_, expectedStatus);

  const auto& root = report.front().second;
  std::vector<std::pair<std::string, std::string>> sections;
  for (const auto& [name, section] : root) {
    // Neither the root's attributes nor the sfdc element comes from a collector in the plan.
    if (name == "<xmlattr>" || name == "sfdc") continue;
    // Remains "<empty>" when a section has no instance; otherwise the loop leaves the name of the
    // last one. A failed WMI collector still has an instance, since its error text is stored
    // there.
    std::string node = "<empty>";
    for (const auto& [child, unused] : section) {
      if (child != "<xmlattr>") node = child;
    }
    sections.emplace_back(name, node);
  }
  auto expected = kSections;
  expected.back().second = "<empty>";  // no version block in this test program
  EXPECT_EQ(sections, expected);
}

TEST_F(CollectionPlan, EachRowQueriesItsClassWithItsPropertiesInOrder) {
  const auto report = run(true);
  const auto& root = report.front().second;
  // Version_Information has no row, because it does not query WMI. Property order counts:
  // Availability, for example, comes after Speed for network adapters. Three sections read
  // Win32_PnPEntity, but only the PCI one also asks for Status and StatusInfo.
  const std::pair<const char*, const char*> kQueries[] = {
      {"CPU_Information",
       "Select AddressWidth,Architecture,Caption,CurrentClockSpeed,CurrentVoltage,DataWidth,"
       "Description,DeviceID,Family,L2CacheSize,L2CacheSpeed,L3CacheSize,L3CacheSpeed,"
       "Manufacturer,Name,NumberOfCores,NumberOfLogicalProcessors,ProcessorId,ProcessorType,"
       "SocketDesignation,SystemName,Version From Win32_Processor"},
      {"BIOS_Information",
       "Select Caption,Description,Manufacturer,Name,PrimaryBIOS,ReleaseDate,SerialNumber,"
       "SMBIOSBIOSVersion,SMBIOSMajorVersion,SMBIOSMinorVersion,SMBIOSPresent,Version From "
       "Win32_BIOS"},
      {"CacheMemory_Information",
       "Select InstalledSize,Level,MaxCacheSize,Name,Status From Win32_CacheMemory"},
      {"DeviceManager_Information", "Select Manufacturer,Name,PNPDeviceID From Win32_PnPEntity"},
      {"PciDevice_Information",
       "Select Manufacturer,Name,PNPDeviceID,Status,StatusInfo From Win32_PnPEntity"},
      {"UsbDevice_Information", "Select Manufacturer,Name,PNPDeviceID From Win32_PnPEntity"},
      {"Monitor_Information",
       "Select Description,DeviceID,MonitorType,Name,PixelsPerYLogicalInch,PixelsPerXLogicalInch,"
       "ScreenHeight,ScreenWidth From Win32_DesktopMonitor"},
      {"Disk_Information",
       "Select Caption,Description,DeviceID,FileSystem,FreeSpace,Size,VolumeSerialNumber,"
       "DriveType From Win32_LogicalDisk"},
      {"NetworkAdapter_Information",
       "Select AdapterType,Description,MACAddress,Manufacturer,Name,NetConnectionID,PNPDeviceID,"
       "Speed,Availability From Win32_NetworkAdapter"},
      {"NetworkAdapterConfiguration_Information",
       "Select Description,DNSHostName,IPAddress,IPEnabled,MACAddress From "
       "Win32_NetworkAdapterConfiguration"},
      {"OperatingSystem_Information",
       "Select BuildNumber,Caption,CSDVersion,FreePhysicalMemory,TotalVisibleMemorySize,Version,"
       "CodeSet From Win32_OperatingSystem"},
      {"SystemDriver_Information",
       "Select DisplayName,PathName,ServiceType From Win32_SystemDriver"},
      {"VideoController_Information",
       "Select AdapterCompatibility,AdapterRAM,Caption,CurrentBitsPerPixel,"
       "CurrentHorizontalResolution,CurrentNumberOfColors,CurrentVerticalResolution,Description,"
       "DeviceID,DriverVersion,InstalledDisplayDrivers,Name,PNPDeviceID,VideoModeDescription,"
       "VideoProcessor,Availability From Win32_VideoController"},
      {"AudioDevice_Information",
       "Select Caption,Description,Manufacturer,Name,PNPDeviceID,ProductName,Status,StatusInfo "
       "From Win32_SoundDevice"},
      {"Codec_Information", "Select Caption,Name,ProductName From Win32_CodecFile"},
      {"ComputerSystem_Information",
       "Select IdentifyingNumber,Name,UUID,Vendor,Version From Win32_ComputerSystemProduct"},
      {"IdeController_Information",
       "Select Manufacturer,Name,PNPDeviceID From Win32_IDEController"},
      {"SCSIController_Information",
       "Select DriverName,HardwareVersion,Manufacturer,MaxTransferRate,Name,PNPDeviceID From "
       "Win32_SCSIController"}};
  for (const auto& [section, query] : kQueries) {
    SCOPED_TRACE(section);
    const auto texts = debugTexts(root.get_child(section));
    // Stops the test here if the section has no instance, since texts[0] is read next.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(failedQuery(query)), std::string::npos) << texts[0];
  }
}

TEST_F(CollectionPlan, OlderSystemsAskForNoThirdLevelCache) {
  const auto report = run(false);
  const auto texts = debugTexts(report.front().second.get_child("CPU_Information"));
  ASSERT_EQ(texts.size(), 1u);
  // In the newer query L3CacheSize and L3CacheSpeed stand between L2CacheSpeed and Manufacturer.
  // Finding those two side by side therefore shows that both third-level properties are gone.
  EXPECT_NE(texts[0].find("L2CacheSize,L2CacheSpeed,Manufacturer,Name"), std::string::npos)
      << texts[0];
}

// The text of the report an XML reader sees: how many elements hold exactly `utf8Text`.
std::string elementsHolding(const boost::filesystem::path& report, const std::string& utf8Text) {
  // The text is placed between single quotes in the XPath expression, so it must not contain an
  // ASCII apostrophe. The typographic one in the desktop text, bytes E2 80 99, is harmless here.
  const ProgramResult count = runProgram(
      "/usr/bin/xmllint", {"--xpath", "count(//*[.='" + utf8Text + "'])", report.string()},
      report.parent_path());
  EXPECT_EQ(count.exitStatus, 0) << count.err;
  return count.out;
}

// Whatever the machine gives, failing collectors included, the report declares the bytes it
// holds: an XML reader accepts it and reads the accented names back.
TEST(CollectionPlanReport, EverySnapshotMachineGivesAReadableReport) {
  const struct Case {
    const char* machine;
    // UTF-8 bytes, whatever encoding the report declares. The desktop literal is split after \x99
    // and \xA9 because a hex escape takes in every hex digit that follows, and the next letter "e"
    // would become part of it.
    std::string text;
  } cases[] = {
      {"desktop.xml",
       "P\xC3\xA9riph\xC3\xA9rique d\xE2\x80\x99"
       "entr\xC3\xA9"
       "e USB"},
      {"virtual_machine.xml", "Red Hat QXL controller"},
      // Its operating-system collector fails, so no code set names the encoding.
      {"failing_machine.xml", "Pilote de p\xC3\xA9riph\xC3\xA9rique de stockage de masse USB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    // Lives for one pass of the loop, so each case collects from its own machine.
    const ScopedSnapshot machine(snapshotFile(c.machine));
    const TemporaryDirectory folder;
    const auto controller = boost::make_shared<AssessmentController>();
    buildCollectionPlan(
        controller,
        boost::make_shared<PciIdResolver>(std::string(RVB_TEST_DATA) + "/ids/sample_pciids.xml"),
        boost::make_shared<UsbIdResolver>(std::string(RVB_TEST_DATA) + "/ids/sample_usbids.xml"),
        [] { return true; });
    controller->runTasks({}, {});
    const ScopedWorkingDirectory inFolder(folder.path());
    const auto report = folder.path() / controller->writeReport();
    // With --noout the reader only parses, and a non-zero exit status means it rejected the file.
    // Parsing alone would not expose a wrongly declared single-byte encoding, which still parses
    // but yields other characters.
    const ProgramResult lint =
        runProgram("/usr/bin/xmllint", {"--noout", report.string()}, folder.path());
    EXPECT_EQ(lint.exitStatus, 0) << lint.err;
    EXPECT_NE(elementsHolding(report, c.text), "0");
  }
}

TEST(WindowsVersion, NewerThan52FromVersion6On) {
  // The limit is 5.2 itself, which does not count as newer, while 5.3 does. The minor number
  // matters only when the major is 5: 10.0 is newer although 0 is below 2, and major 4 with minor
  // 9 is older although 9 is above 2.
  const struct Case {
    const char* name;
    unsigned major, minor;
    bool expected;
  } cases[] = {{"Windows 2000", 5, 0, false}, {"XP", 5, 1, false},   {"Server 2003", 5, 2, false},
               {"5.3", 5, 3, true},           {"Vista", 6, 0, true}, {"10", 10, 0, true},
               {"4.0", 4, 9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isNewerThanWindows52(c.major, c.minor), c.expected);
  }
  EXPECT_TRUE(isNewerThanWindows52());  // this system answers as a newer one
}

}  // namespace
