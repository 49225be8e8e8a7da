// The Windows checker (Rvb_Check.exe) run under Wine against the reference server: the server
// takes its report, and every section that Wine's WMI answers holds what Wine's own wmic gives
// for the same class and properties. The program's path comes in RVB_WINDOWS_CHECKER, the Wine
// prefix and its running server from the environment (scripts/windows sets both up).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <gtest/gtest.h>

#include "tests/support/report_section.h"
#include "tests/support/run_program.h"
#include "tests/support/running_compatibility_server.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/text_lines.h"

namespace {

namespace fs = boost::filesystem;

const fs::path kWine = "/usr/bin/wine";
const char kDotNetVersion[] = "v2.0.50727";
const std::string kUserInterfaceFallback = "Unable to load User interface.  Using console instead";

// Values that change from one reading to the next: both sides must be numbers.
const std::vector<std::string> kChangingValues = {"CurrentClockSpeed", "FreePhysicalMemory",
                                                  "FreeSpace"};

// Text that wmic writes as UTF-16LE after a byte-order mark, one byte per character as the
// checker narrows it.
std::string narrowFromWmic(const std::string& bytes) {
  std::string text;
  const std::size_t start = bytes.rfind("\xFF\xFE", 0) == 0 ? 2 : 0;
  for (std::size_t at = start; at + 1 < bytes.size(); at += 2) {
    const unsigned unit =
        static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
    text += unit <= 0xFF ? static_cast<char>(unit) : '?';
  }
  return text;
}

std::string trimmed(std::string text) {
  const auto notBlank = [](unsigned char c) { return !std::isspace(c); };
  text.erase(std::find_if(text.rbegin(), text.rend(), notBlank).base(), text.end());
  text.erase(text.begin(), std::find_if(text.begin(), text.end(), notBlank));
  return text;
}

// One instance per row, keyed by the column names in upper case (Wine spells one `DeviceId`).
using WmicRow = std::map<std::string, std::string>;

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// wmic's table: a heading whose names start the columns, then the rows at the same offsets.
std::vector<WmicRow> wmicRows(const std::string& table) {
  const std::vector<std::string> all = lines(table);
  if (all.empty()) return {};
  const std::string& heading = all.front();
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < heading.size(); ++at) {
    if (heading[at] != ' ' && (at == 0 || heading[at - 1] == ' ')) starts.push_back(at);
  }
  std::vector<WmicRow> rows;
  for (std::size_t line = 1; line < all.size(); ++line) {
    if (trimmed(all[line]).empty()) continue;
    WmicRow row;
    for (std::size_t column = 0; column < starts.size(); ++column) {
      const std::size_t end = column + 1 < starts.size() ? starts[column + 1] : std::string::npos;
      const std::string name = trimmed(heading.substr(starts[column], end - starts[column]));
      row[upper(name)] = starts[column] < all[line].size()
                             ? trimmed(all[line].substr(starts[column], end - starts[column]))
                             : std::string();
    }
    rows.push_back(row);
  }
  return rows;
}

// A string array as wmic writes it, {"a", "b"}, in the checker's form: the texts joined by
// blanks.
std::string reportForm(const std::string& wmicValue) {
  if (wmicValue.size() < 2 || wmicValue.front() != '{' || wmicValue.back() != '}') {
    return wmicValue;
  }
  std::string joined;
  std::istringstream elements(wmicValue.substr(1, wmicValue.size() - 2));
  for (std::string element; std::getline(elements, element, ',');) {
    element = trimmed(element);
    if (element.size() >= 2 && element.front() == '"')
      element = element.substr(1, element.size() - 2);
    joined += (joined.empty() ? "" : " ") + element;
  }
  return joined;
}

bool isNumber(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The names whose reading failed, as the instance's DebugInfo lists them: "<name> : [...] *** ".
bool readingFailed(const ReportInstance& instance, const std::string& property) {
  const auto debug = instance.find("DebugInfo");
  if (debug == instance.end()) return false;
  return debug->second.rfind(property + " : [", 0) == 0 ||
         debug->second.find("*** " + property + " : [") != std::string::npos;
}

bool notFound(const ReportInstance& instance, const std::string& property) {
  const auto debug = instance.find("DebugInfo");
  return readingFailed(instance, property) &&
         debug->second.find("WMI Property was NOT FOUND  [" + property + "]") != std::string::npos;
}

struct WmiSection {
  const char* name;  // the report section
  const char* className;
  std::vector<std::string> properties;  // as the checker asks for them
};

const WmiSection kAnsweredByWine[] = {
    {"CPU_Information",
     "Win32_Processor",
     {"AddressWidth",
      "Architecture",
      "Caption",
      "CurrentClockSpeed",
      "CurrentVoltage",
      "DataWidth",
      "Description",
      "DeviceID",
      "Family",
      "L2CacheSize",
      "L2CacheSpeed",
      "L3CacheSize",
      "L3CacheSpeed",
      "Manufacturer",
      "Name",
      "NumberOfCores",
      "NumberOfLogicalProcessors",
      "ProcessorId",
      "ProcessorType",
      "SocketDesignation",
      "SystemName",
      "Version"}},
    {"BIOS_Information",
     "Win32_BIOS",
     {"Caption", "Description", "Manufacturer", "Name", "PrimaryBIOS", "ReleaseDate",
      "SerialNumber", "SMBIOSBIOSVersion", "SMBIOSMajorVersion", "SMBIOSMinorVersion",
      "SMBIOSPresent", "Version"}},
    {"DeviceManager_Information", "Win32_PnPEntity", {"Manufacturer", "Name", "PNPDeviceID"}},
    {"Monitor_Information",
     "Win32_DesktopMonitor",
     {"Description", "DeviceID", "MonitorType", "Name", "PixelsPerYLogicalInch",
      "PixelsPerXLogicalInch", "ScreenHeight", "ScreenWidth"}},
    {"Disk_Information",
     "Win32_LogicalDisk",
     {"Caption", "Description", "DeviceID", "FileSystem", "FreeSpace", "Size", "VolumeSerialNumber",
      "DriveType"}},
    {"NetworkAdapter_Information",
     "Win32_NetworkAdapter",
     {"AdapterType", "Description", "MACAddress", "Manufacturer", "Name", "NetConnectionID",
      "PNPDeviceID", "Speed", "Availability"}},
    {"NetworkAdapterConfiguration_Information",
     "Win32_NetworkAdapterConfiguration",
     {"Description", "DNSHostName", "IPAddress", "IPEnabled", "MACAddress"}},
    {"OperatingSystem_Information",
     "Win32_OperatingSystem",
     {"BuildNumber", "Caption", "CSDVersion", "FreePhysicalMemory", "TotalVisibleMemorySize",
      "Version", "CodeSet"}},
    {"VideoController_Information",
     "Win32_VideoController",
     {"AdapterCompatibility", "AdapterRAM", "Caption", "CurrentBitsPerPixel",
      "CurrentHorizontalResolution", "CurrentNumberOfColors", "CurrentVerticalResolution",
      "Description", "DeviceID", "DriverVersion", "InstalledDisplayDrivers", "Name", "PNPDeviceID",
      "VideoModeDescription", "VideoProcessor", "Availability"}},
    {"AudioDevice_Information",
     "Win32_SoundDevice",
     {"Caption", "Description", "Manufacturer", "Name", "PNPDeviceID", "ProductName", "Status",
      "StatusInfo"}},
    {"ComputerSystem_Information",
     "Win32_ComputerSystemProduct",
     {"IdentifyingNumber", "Name", "UUID", "Vendor", "Version"}},
};

// Wine has no such classes and answers their queries with no rows.
const char* const kSectionsOfClassesWineLacks[] = {
    "CacheMemory_Information",   "SystemDriver_Information",   "Codec_Information",
    "IdeController_Information", "SCSIController_Information",
};

// One console run in a working folder laid out as a customer would, posting to the reference
// server; made once, since a run under Wine takes seconds.
class WindowsConsoleRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TemporaryDirectory;
    const char* checker = std::getenv("RVB_WINDOWS_CHECKER");
    ASSERT_NE(checker, nullptr) << "RVB_WINDOWS_CHECKER names Rvb_Check.exe";
    checker_ = fs::path(checker);
    fs::copy_file(RVB_SAMPLE_SALESFORCE_FILE, folder_->path() / "sfdc.xml");
    for (const char* idFile : {"pciids.xml", "usbids.xml"}) {
      fs::copy_file(checker_.parent_path() / idFile, folder_->path() / idFile);
    }
    // A .NET version folder in the Windows directory of the prefix, for the run to find.
    const char* prefix = std::getenv("WINEPREFIX");
    ASSERT_NE(prefix, nullptr) << "WINEPREFIX names the prefix the tests run in";
    dotNetFolder_ = fs::path(prefix) / "drive_c/windows/Microsoft.NET/Framework" / kDotNetVersion;
    fs::create_directories(dotNetFolder_);
    RunningCompatibilityServer server;
    run_ = new ProgramResult(
        runProgram(kWine, {checker_.string(), "-c", "--url=" + server.url()}, folder_->path()));
    std::ifstream in((folder_->path() / "results.xml").string());
    report_ = new boost::property_tree::ptree;
    boost::property_tree::read_xml(in, *report_);
  }

  static void TearDownTestSuite() {
    fs::remove_all(dotNetFolder_.parent_path().parent_path());
    delete report_;
    delete run_;
    delete folder_;
  }

  static ProgramResult wmic(const std::string& className, const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ",") + name;
    return runProgram(kWine, {"wmic", "path", className, "get", list}, folder_->path());
  }

  static inline TemporaryDirectory* folder_ = nullptr;
  static inline fs::path checker_;
  static inline fs::path dotNetFolder_;
  static inline ProgramResult* run_ = nullptr;
  static inline boost::property_tree::ptree* report_ = nullptr;
};

TEST_F(WindowsConsoleRunTest, ServerTakesTheReportAndItsAnswerIsStored) {
  EXPECT_EQ(run_->exitStatus, 0) << run_->err;
  EXPECT_EQ(run_->out.find("can not be reached"), std::string::npos) << run_->out;
  EXPECT_EQ(run_->err.find("can not be reached"), std::string::npos) << run_->err;
  std::ifstream in((folder_->path() / "response.xml").string());
  boost::property_tree::ptree response;
  ASSERT_NO_THROW(boost::property_tree::read_xml(in, response));
  EXPECT_EQ(response.get<std::string>("TavloReadyReport.<xmlattr>.version"), "3.0.0")
      << "the server read the version resource of Rvb_Check.exe from the report";
  EXPECT_GE(response.get_child("TavloReadyReport.CPU.Processor").count("Device"), 1u);
}

// The facts that come from the system itself rather than from WMI.
TEST_F(WindowsConsoleRunTest, VersionsAndProcessorWidthComeFromTheSystem) {
  const std::vector<ReportInstance> versions = reportSection(*report_, "Version_Information");
  ASSERT_EQ(versions.size(), 2u);
  EXPECT_EQ(versions[0].at("TavloReadyVersion"), "3.0.0") << "the program's version resource";
  EXPECT_EQ(versions[1].at("DotNetVersionInstalled"), kDotNetVersion);
  const std::vector<ReportInstance> processors = reportSection(*report_, "CPU_Information");
  ASSERT_FALSE(processors.empty());
  EXPECT_EQ(processors.front().at("CpuWidth"), "64") << "cpuid of an x86-64 processor";
  EXPECT_EQ(processors.front().count("L3CacheSize"), 1u)
      << "asked for on a system newer than 5.2, as Wine's version says";
}

TEST_F(WindowsConsoleRunTest, SectionsWineAnswersHoldWhatWmicGives) {
  for (const WmiSection& c : kAnsweredByWine) {
    SCOPED_TRACE(c.name);
    const std::vector<ReportInstance> instances = reportSection(*report_, c.name);
    ASSERT_FALSE(instances.empty());
    // wmic refuses a property Wine lacks, so it is asked only for those the checker could read.
    std::vector<std::string> read;
    for (const std::string& property : c.properties) {
      if (!readingFailed(instances.front(), property)) read.push_back(property);
    }
    ASSERT_FALSE(read.empty());
    const ProgramResult table = wmic(c.className, read);
    ASSERT_EQ(table.exitStatus, 0) << table.err;
    const std::vector<WmicRow> rows = wmicRows(narrowFromWmic(table.out));
    ASSERT_EQ(rows.size(), instances.size()) << narrowFromWmic(table.out);
    for (std::size_t index = 0; index < rows.size(); ++index) {
      SCOPED_TRACE("instance " + std::to_string(index + 1));
      for (const std::string& property : read) {
        SCOPED_TRACE(property);
        ASSERT_FALSE(readingFailed(instances[index], property)) << instances[index].at("DebugInfo");
        const auto column = rows[index].find(upper(property));
        ASSERT_NE(column, rows[index].end());
        const std::string& reported = instances[index].at(property);
        if (std::find(kChangingValues.begin(), kChangingValues.end(), property) !=
            kChangingValues.end()) {
          EXPECT_TRUE(isNumber(reported) && isNumber(column->second))
              << reported << " / " << column->second;
        } else {
          EXPECT_EQ(reported, reportForm(column->second));
        }
      }
    }
  }
}

TEST_F(WindowsConsoleRunTest, PropertiesWineLacksAreNotFoundAndWmicRefusesThem) {
  std::size_t lacking = 0;
  for (const WmiSection& c : kAnsweredByWine) {
    SCOPED_TRACE(c.name);
    const std::vector<ReportInstance> instances = reportSection(*report_, c.name);
    ASSERT_FALSE(instances.empty());
    for (const std::string& property : c.properties) {
      if (!readingFailed(instances.front(), property)) continue;
      SCOPED_TRACE(property);
      ++lacking;
      EXPECT_TRUE(notFound(instances.front(), property)) << instances.front().at("DebugInfo");
      EXPECT_EQ(instances.front().at(property), "");
      EXPECT_NE(wmic(c.className, {property}).exitStatus, 0);
    }
  }
  EXPECT_GT(lacking, 0u) << "Wine 8 lacks some of the properties the checker asks for";
}

TEST_F(WindowsConsoleRunTest, SectionsOfClassesWineLacksStayEmpty) {
  for (const char* section : kSectionsOfClassesWineLacks) {
    SCOPED_TRACE(section);
    EXPECT_TRUE(reportSection(*report_, section).empty());
  }
}

TEST_F(WindowsConsoleRunTest, WithoutWindowLibraryTheRunFallsBackToTheConsole) {
  TemporaryDirectory folder;
  fs::copy_file(RVB_SAMPLE_SALESFORCE_FILE, folder.path() / "sfdc.xml");
  for (const char* idFile : {"pciids.xml", "usbids.xml"}) {
    fs::copy_file(checker_.parent_path() / idFile, folder.path() / idFile);
  }
  // The checker with the DLLs beside it, but without the window library.
  TemporaryDirectory program;
  for (const fs::directory_entry& entry : fs::directory_iterator(checker_.parent_path())) {
    const fs::path name = entry.path().filename();
    if (name == checker_.filename() || (name.extension() == ".dll" && name != "Gui.dll")) {
      fs::copy_file(entry.path(), program.path() / name);
    }
  }
  RunningCompatibilityServer server;
  const ProgramResult result =
      runProgram(kWine, {(program.path() / checker_.filename()).string(), "--url=" + server.url()},
                 folder.path());
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  const std::vector<std::string> out = lines(result.out);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.front(), kUserInterfaceFallback);
  EXPECT_TRUE(fs::exists(folder.path() / "response.xml"));
}

}  // namespace
