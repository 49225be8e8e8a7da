#include "service/compatibility_assessment.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <gtest/gtest.h>

#include "service/response_document.h"
#include "service/rules_file.h"

namespace {

using boost::property_tree::ptree;

constexpr const char* kGoodCpu =
    "<CPU_Information><CPU id=\"1\"><CpuWidth>64</CpuWidth><Name>Core</Name>"
    "<VmxSupport>1</VmxSupport></CPU></CPU_Information>";
constexpr const char* kEnoughMemory =
    "<OperatingSystem_Information><OperatingSystem id=\"1\">"
    "<TotalVisibleMemorySize>8000000</TotalVisibleMemorySize></OperatingSystem>"
    "</OperatingSystem_Information>";

constexpr const char* kThreeGigabytes =
    "<OperatingSystem_Information><OperatingSystem id=\"1\">"
    "<TotalVisibleMemorySize>3000000</TotalVisibleMemorySize></OperatingSystem>"
    "</OperatingSystem_Information>";

const CompatibilityRules& packagedRules() {
  static const CompatibilityRules rules = readRulesFile(RVB_DEFAULT_RULES_FILE);
  return rules;
}

CompatibilityAssessment assess(const std::string& sections,
                               const CompatibilityRules& rules = packagedRules()) {
  std::istringstream in("<Report>" + sections + "</Report>");
  ptree report;
  boost::property_tree::read_xml(in, report);
  return assessReport(report, rules);
}

const CategoryVerdict& category(const CompatibilityAssessment& assessment, const std::string& tag) {
  for (const auto& c : assessment.categories) {
    if (c.tag == tag) return c;
  }
  throw std::runtime_error("no category " + tag);
}

struct DeviceCase {
  const char* name;
  std::string sections;
  const char* category;
  const char* subCategory;
  Verdict verdict;
  const char* note;
};

TEST(AssessReport, JudgesEachDevice) {
  const DeviceCase cases[] = {
      {"64-bit processor with virtualisation", kGoodCpu, "CPU", "Processor", Verdict::compatible,
       ""},
      {"32-bit processor",
       "<CPU_Information><CPU id=\"1\"><CpuWidth>32</CpuWidth><VmxSupport>1</VmxSupport></CPU>"
       "</CPU_Information>",
       "CPU", "Processor", Verdict::notCompatible,
       "This processor is not 64-bit, which Veltrane needs: replace the machine."},
      {"no virtualisation",
       "<CPU_Information><CPU id=\"1\"><CpuWidth>64</CpuWidth><VmxSupport>0</VmxSupport></CPU>"
       "</CPU_Information>",
       "CPU", "Processor", Verdict::notCompatible,
       "This processor has no hardware virtualisation (Intel VT-x or AMD-V), which Veltrane "
       "needs: replace the machine."},
      {"unknown width",
       "<CPU_Information><CPU id=\"1\"><CpuWidth>Unknown</CpuWidth><VmxSupport>1</VmxSupport>"
       "</CPU></CPU_Information>",
       "CPU", "Processor", Verdict::undetermined,
       "The report does not say whether the processor is 64-bit and has hardware "
       "virtualisation: run the check again with the current checker."},
      {"8 GB memory", kEnoughMemory, "Memory", "SDRAM", Verdict::compatible, ""},
      {"3 GB memory",
       "<OperatingSystem_Information><OperatingSystem id=\"1\"><TotalVisibleMemorySize>3000000"
       "</TotalVisibleMemorySize></OperatingSystem></OperatingSystem_Information>",
       "Memory", "SDRAM", Verdict::compatibleWithRemark,
       "This PC has 2.9 GB of memory; Veltrane runs, and 4 GB or more is recommended."},
      {"1 GB memory",
       "<OperatingSystem_Information><OperatingSystem id=\"1\"><TotalVisibleMemorySize>1000000"
       "</TotalVisibleMemorySize></OperatingSystem></OperatingSystem_Information>",
       "Memory", "SDRAM", Verdict::notCompatible,
       "This PC has 1.0 GB of memory; Veltrane needs at least 2 GB: add memory."},
      {"memory not reported", "", "Memory", "SDRAM", Verdict::undetermined,
       "The report does not give the memory size: run the check again."},
      {"video of a known vendor",
       "<VideoController_Information><VideoController id=\"1\"><PNPDeviceID>PCI\\VEN_8086"
       "</PNPDeviceID><Vendor_Id>8086</Vendor_Id></VideoController></VideoController_Information>",
       "Display", "Video", Verdict::compatible, ""},
      {"network adapter of an untested vendor",
       "<NetworkAdapter_Information><NetworkAdapter id=\"1\"><Description>Killer</Description>"
       "<PNPDeviceID>PCI\\VEN_168C"
       "</PNPDeviceID><Vendor_Id>168c</Vendor_Id><Vendor_Name>Qualcomm Atheros</Vendor_Name>"
       "</NetworkAdapter></NetworkAdapter_Information>",
       "Network", "Ethernet", Verdict::undetermined,
       "Killer: devices of Qualcomm Atheros (PCI vendor 168c) have not been tested with Veltrane "
       "yet. Please check with support."},
      {"network adapter without PCI id",
       "<NetworkAdapter_Information><NetworkAdapter id=\"1\"><Name>veth0</Name>"
       "</NetworkAdapter></NetworkAdapter_Information>",
       "Network", "Ethernet", Verdict::undetermined,
       "The report names no PCI vendor for this device, so it could not be judged: please check "
       "with support."},
      {"USB audio device",
       "<AudioDevice_Information><AudioDevice id=\"1\"><PNPDeviceID>USB\\VID_046D&amp;PID_0A44"
       "</PNPDeviceID><Vendor_Id>046d</Vendor_Id></AudioDevice></AudioDevice_Information>",
       "Other", "Audio", Verdict::compatible, "Passed through to Veltrane as a USB device."},
      {"disk on SCSI",
       "<Disk_Information><Drive id=\"1\"><DriveType>3</DriveType><InterfaceType>SCSI"
       "</InterfaceType></Drive></Disk_Information>",
       "Other", "Disk", Verdict::compatible, ""},
      {"disk on USB",
       "<Disk_Information><Drive id=\"1\"><DriveType>2</DriveType><InterfaceType>USB"
       "</InterfaceType></Drive></Disk_Information>",
       "Other", "Disk", Verdict::compatibleWithRemark,
       "External drive: connect it again after the move."},
      {"network drive",
       "<Disk_Information><Drive id=\"1\"><DriveType>4</DriveType></Drive></Disk_Information>",
       "Other", "Disk", Verdict::compatible, "Network drive: it stays on the network."},
      {"local disk without bus",
       "<Disk_Information><Drive id=\"1\"><DriveType>3</DriveType></Drive></Disk_Information>",
       "Other", "Disk", Verdict::undetermined, "The drive's bus was not reported."},
  };
  for (const DeviceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CompatibilityAssessment assessment = assess(c.sections);
    const CategoryVerdict& judged = category(assessment, c.category);
    const SubCategoryVerdict* sub = nullptr;
    for (const auto& candidate : judged.subCategories) {
      if (candidate.tag == c.subCategory) sub = &candidate;
    }
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->devices.size(), 1u);
    EXPECT_EQ(sub->devices[0].verdict, c.verdict);
    EXPECT_EQ(sub->devices[0].note, c.note);
    EXPECT_EQ(judged.verdict, c.verdict);
  }
}

TEST(AssessReport, RowsFollowTheReportAndTheWorstVerdictWins) {
  const CompatibilityAssessment assessment = assess(
      std::string(kGoodCpu) + kEnoughMemory +
      "<VideoController_Information>"
      "<VideoController id=\"1\"><Description>First</Description><Vendor_Id>8086</Vendor_Id>"
      "</VideoController>"
      "<VideoController id=\"2\"><Description>Second</Description><Vendor_Id>abcd</Vendor_Id>"
      "</VideoController></VideoController_Information>"
      "<Disk_Information><Drive id=\"1\"><Caption>C:</Caption><InterfaceType>IDE</InterfaceType>"
      "</Drive><Drive id=\"2\"><Caption>D:</Caption><InterfaceType>USB</InterfaceType></Drive>"
      "</Disk_Information>");

  const CategoryVerdict& display = category(assessment, "Display");
  ASSERT_EQ(display.subCategories.size(), 2u);
  ASSERT_EQ(display.subCategories[1].devices.size(), 2u);
  EXPECT_EQ(display.subCategories[1].devices[0].description, "First");
  EXPECT_EQ(display.subCategories[1].devices[1].description, "Second");
  EXPECT_EQ(display.verdict, Verdict::undetermined);
  EXPECT_EQ(category(assessment, "Other").verdict, Verdict::compatibleWithRemark);
  EXPECT_EQ(category(assessment, "Network").verdict, Verdict::compatible);
  EXPECT_EQ(assessment.overall, Verdict::undetermined);
  EXPECT_EQ(assessment.overallNote, "Please check with support: Display.");
}

TEST(AssessReport, OverallNoteNamesTheCategoriesThatFail) {
  const struct {
    const char* name;
    std::string sections;
    Verdict overall;
    const char* note;
  } cases[] = {
      {"everything fine", std::string(kGoodCpu) + kEnoughMemory, Verdict::compatible,
       "This PC can move onto Veltrane."},
      {"empty report", "", Verdict::undetermined, "Please check with support: Processor, Memory."},
      {"32-bit processor and too little memory",
       "<CPU_Information><CPU id=\"1\"><CpuWidth>32</CpuWidth></CPU></CPU_Information>"
       "<OperatingSystem_Information><OperatingSystem id=\"1\"><TotalVisibleMemorySize>1"
       "</TotalVisibleMemorySize></OperatingSystem></OperatingSystem_Information>",
       Verdict::notCompatible,
       "Not compatible: Processor, Memory. The notes there say what to do."},
      {"a remark on memory", std::string(kGoodCpu) + kThreeGigabytes, Verdict::compatibleWithRemark,
       "This PC can move onto Veltrane; see the notes on Memory."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CompatibilityAssessment assessment = assess(c.sections);
    EXPECT_EQ(assessment.overall, c.overall);
    EXPECT_EQ(assessment.overallNote, c.note);
  }
}

// The same report judged by rules an admin changed: each change shows in the verdict it governs.
TEST(AssessReport, FollowsTheRulesItIsGiven) {
  const std::string report =
      std::string(kGoodCpu) + kEnoughMemory +
      "<VideoController_Information><VideoController id=\"1\"><Vendor_Id>8086</Vendor_Id>"
      "<Vendor_Name>Intel</Vendor_Name></VideoController></VideoController_Information>"
      "<Disk_Information><Drive id=\"1\"><InterfaceType>usb</InterfaceType></Drive>"
      "</Disk_Information>";
  const struct {
    const char* name;
    void (*change)(CompatibilityRules&);
    const char* category;
    Verdict verdict;
    const char* overallNote;
  } cases[] = {
      {"as packaged", [](CompatibilityRules&) {}, "Display", Verdict::compatible,
       "This PC can move onto Veltrane; see the notes on Other devices."},
      {"more memory required", [](CompatibilityRules& r) { r.memory.requiredKb = 16000000; },
       "Memory", Verdict::notCompatible, "Not compatible: Memory. The notes there say what to do."},
      {"Intel video no longer supported",
       [](CompatibilityRules& r) {
         r.video.supportedVendors.erase("8086");
         r.overall.undetermined = "Ask about {categories}!";
       },
       "Display", Verdict::undetermined, "Ask about Display!"},
      {"a wider processor required", [](CompatibilityRules& r) { r.processor.requiredWidth = 128; },
       "CPU", Verdict::notCompatible, "Not compatible: Processor. The notes there say what to do."},
      {"USB drives judged unknown",
       [](CompatibilityRules& r) {
         r.drives.buses["USB"] = {Verdict::undetermined, "Unsure."};
       },
       "Other", Verdict::undetermined, "Please check with support: Other devices."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CompatibilityRules rules = packagedRules();
    rules.identity = {"Site rules", "7", "2027-01-02"};
    rules.links = {{"https://intranet.example/", "Intranet"}};
    c.change(rules);

    const CompatibilityAssessment assessment = assess(report, rules);

    EXPECT_EQ(category(assessment, c.category).verdict, c.verdict);
    EXPECT_EQ(assessment.overallNote, c.overallNote);
    EXPECT_EQ(assessment.rules.name, "Site rules");
    ASSERT_EQ(assessment.links.size(), 1u);
    EXPECT_EQ(assessment.links[0].text, "Intranet");
  }
}

}  // namespace

namespace {

// Rules written before the service knew software, virtual machines and the notes that say why
// judge the recorded machines exactly as they did then.
TEST(AssessReport, RulesWithoutTheLaterElementsJudgeAsBefore) {
  const std::string folder = std::string(RVB_TEST_DATA) + "/rules-1.0/";
  const CompatibilityRules rules = readRulesFile(folder + "compatibility-rules.xml");
  for (const char* machine : {"desktop", "failing_machine", "virtual_machine"}) {
    SCOPED_TRACE(machine);
    ptree report;
    boost::property_tree::read_xml(std::string(RVB_TEST_DATA) + "/reports/" + machine + ".xml",
                                   report);
    std::ifstream recorded(folder + machine + ".response.xml", std::ios::binary);

    EXPECT_EQ(writeResponseDocument(assessReport(report, rules), "3.0.0"),
              std::string(std::istreambuf_iterator<char>(recorded), {}));
  }
}

}  // namespace

namespace {

std::string networkAdapter(const std::string& instanceId, const std::string& vendor = "") {
  return "<NetworkAdapter id=\"1\"><Description>" + instanceId + "</Description><PNPDeviceID>" +
         instanceId + "</PNPDeviceID>" +
         (vendor.empty() ? "" : "<Vendor_Id>" + vendor + "</Vendor_Id>") + "</NetworkAdapter>";
}

// Software adapters are listed with a note and never lower the category; a category left with
// no hardware says so in its wording.
TEST(AssessReport, SoftwareIsListedAndNotJudged) {
  const struct {
    const char* name;
    std::string adapters;
    Verdict verdict;
    const char* wording;
  } cases[] = {
      {"Windows WAN miniport", networkAdapter("SWD\\MSRRAS\\MS_NDISWANIP"), Verdict::compatible,
       "Compatible: no hardware to judge"},
      {"Bluetooth network service", networkAdapter("BTH\\MS_BTHPAN\\6&2D2BA3B1&0&2"),
       Verdict::compatible, "Compatible: no hardware to judge"},
      {"Wi-Fi Direct adapter, lower case",
       networkAdapter("{5d624f94-8850-40c3-a3fa-a4fd2080baf3}\\vwifimp_wfd\\5&1b2c&0&11"),
       Verdict::compatible, "Compatible: no hardware to judge"},
      {"Linux ifb beside an Intel adapter",
       networkAdapter("ROOT\\NET\\0000") + networkAdapter("PCI\\VEN_8086&DEV_15BC", "8086"),
       Verdict::compatible, ""},
      {"a PCI adapter without vendor is still judged",
       networkAdapter("ROOT\\NET\\0000") + networkAdapter("PCI\\VEN_&DEV_"), Verdict::undetermined,
       ""},
      {"no adapter at all", "", Verdict::compatible, "Compatible: no hardware to judge"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CompatibilityAssessment assessment =
        assess("<NetworkAdapter_Information>" + c.adapters + "</NetworkAdapter_Information>");
    const CategoryVerdict& network = category(assessment, "Network");
    EXPECT_EQ(network.verdict, c.verdict);
    EXPECT_EQ(network.wording, c.wording);
    for (const DeviceVerdict& device : network.subCategories[0].devices) {
      if (device.description.rfind("PCI\\", 0) == 0) continue;
      EXPECT_FALSE(device.judged);
      EXPECT_EQ(device.verdict, Verdict::compatible);
      EXPECT_EQ(device.note, "Software, not hardware: not judged.");
    }
  }
}

std::string processor(const std::string& name, const std::string& virtualisation) {
  return "<CPU_Information><CPU id=\"1\"><CpuWidth>64</CpuWidth><Name>" + name +
         "</Name><VmxSupport>" + virtualisation + "</VmxSupport></CPU></CPU_Information>";
}

// A processor without virtualisation is told why, from what the report shows of the machine.
TEST(AssessReport, SaysWhyVirtualisationIsMissing) {
  constexpr const char* kVirtualMachine = "This PC is a virtual machine";
  constexpr const char* kSwitchedOff = "but it is switched off: enable Intel VT-x or AMD-V";
  constexpr const char* kCannot = "This processor has no hardware virtualisation";
  const struct {
    const char* name;
    std::string sections;
    Verdict verdict;
    const char* note;  // a part of it
  } cases[] = {
      {"KVM guest by its firmware",
       processor("AMD EPYC 7763 64-Core Processor", "0") +
           "<BIOS_Information><BIOS id=\"1\"><Version>BOCHS  - 1</Version></BIOS>"
           "</BIOS_Information>",
       Verdict::notCompatible, "virtual machine (QEMU/KVM) whose host does not pass"},
      {"Hyper-V guest by its system name",
       processor("Intel(R) Xeon(R) Gold 6230N CPU @ 2.30GHz", "0") +
           "<ComputerSystem_Information><ComputerSystem id=\"1\"><Vendor>Microsoft Corporation"
           "</Vendor><Name>Virtual Machine</Name></ComputerSystem></ComputerSystem_Information>",
       Verdict::notCompatible, "virtual machine (Hyper-V)"},
      {"VMware guest by a PCI device, upper case",
       processor("Intel(R) Core(TM) i5-8250U", "0") +
           "<PciDevice_Information><PciDevice id=\"1\"><Vendor_Id>15AD</Vendor_Id></PciDevice>"
           "</PciDevice_Information>",
       Verdict::notCompatible, "virtual machine (VMware)"},
      {"QEMU's named processor model", processor("Intel Core Processor (Skylake)", "0"),
       Verdict::notCompatible, kVirtualMachine},
      {"guest with nested virtualisation",
       processor("AMD EPYC Processor", "1") +
           "<BIOS_Information><BIOS id=\"1\"><Manufacturer>EFI Development Kit II / OVMF"
           "</Manufacturer></BIOS></BIOS_Information>",
       Verdict::compatible, ""},
      {"Core i7 without it", processor("Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz", "0"),
       Verdict::notCompatible, kSwitchedOff},
      {"Ryzen without it", processor("AMD Ryzen 5 3600 6-Core Processor", "0"),
       Verdict::notCompatible, kSwitchedOff},
      {"a host's virtual adapter is no evidence",
       processor("Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz", "0") +
           "<NetworkAdapter_Information><NetworkAdapter id=\"1\"><Description>VMware Virtual "
           "Ethernet Adapter for VMnet1</Description><PNPDeviceID>ROOT\\VMWARE\\0000"
           "</PNPDeviceID></NetworkAdapter></NetworkAdapter_Information>",
       Verdict::notCompatible, kSwitchedOff},
      {"Core 2 Duo without it", processor("Intel(R) Core(TM)2 Duo CPU E7500 @ 2.93GHz", "0"),
       Verdict::notCompatible, kCannot},
      {"Athlon 64 X2 without it", processor("AMD Athlon(tm) 64 X2 Dual Core Processor", "0"),
       Verdict::notCompatible, kCannot},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CompatibilityAssessment assessment = assess(c.sections + kEnoughMemory);
    const DeviceVerdict& cpu = category(assessment, "CPU").subCategories[0].devices.at(0);
    EXPECT_EQ(cpu.verdict, c.verdict);
    EXPECT_NE(cpu.note.find(c.note), std::string::npos) << cpu.note;
  }
}

// Rules without the later notes fall back to the notes they have.
TEST(AssessReport, RulesWithoutTheLaterNotesUseTheNotesTheyHave) {
  CompatibilityRules rules = packagedRules();
  rules.processor.virtualMachineNote.clear();
  rules.processor.virtualisationOffNote.clear();
  rules.overall.compatibleWithNotes.clear();
  for (const std::string& sections : {processor("Intel Core Processor (Skylake)", "0"),
                                      processor("Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz", "0")}) {
    SCOPED_TRACE(sections);
    const CompatibilityAssessment assessment = assess(sections, rules);
    EXPECT_EQ(category(assessment, "CPU").subCategories[0].devices.at(0).note,
              rules.processor.noVirtualisationNote);
  }
  EXPECT_EQ(assess(std::string(kGoodCpu) + kThreeGigabytes, rules).overallNote,
            rules.overall.compatible);
}

}  // namespace
