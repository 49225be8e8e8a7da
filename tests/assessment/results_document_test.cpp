#include "assessment/results_document.h"

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <gtest/gtest.h>

#include "assessment/assessment_controller.h"
#include "tests/support/hostile_xml.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_working_directory.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/utf32_units.h"

namespace {

using namespace std::string_literals;

// A collector whose results are given up front.
class PresetCollector : public SystemInformationCollector {
 public:
  PresetCollector(const std::string& sectionName, const std::string& nodeName,
                  const std::vector<PropertyMap>& instances)
      : SystemInformationCollector(sectionName, nodeName) {
    for (const auto& instance : instances) {
      results()->push_back(boost::make_shared<PropertyMap>(instance));
    }
  }
  bool collect() override { return true; }
  void print() override { printInstances(std::cout, {}); }
};

struct Section {
  std::string sectionName;
  std::string nodeName;
  std::vector<PropertyMap> instances;
};

AssessmentController::TaskList tasksOf(const std::vector<Section>& sections) {
  AssessmentController::TaskList tasks;
  for (const Section& s : sections) {
    tasks.push_back(boost::make_shared<PresetCollector>(s.sectionName, s.nodeName, s.instances));
  }
  return tasks;
}

std::string readFile(const boost::filesystem::path& file) {
  std::ifstream in(file.string(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ProgramResult xmllint(const boost::filesystem::path& file) {
  return runProgram("/usr/bin/xmllint", {"--noout", file.string()}, file.parent_path());
}

// The report's bytes, after checking that an XML reader that knows namespaces takes them without
// a word: it names a namespace error on its error output, not in its exit status.
std::string readWellFormedReport(const boost::filesystem::path& report) {
  const ProgramResult lint = xmllint(report);
  EXPECT_EQ(lint.exitStatus, 0) << lint.err;
  EXPECT_EQ(lint.err, "");
  return readFile(report);
}

const boost::filesystem::path kData = RVB_ASSESSMENT_TEST_DATA;
// Without a code set from the operating system, the code page every text was narrowed to.
const std::string kDeclarationAnsi = "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\n";

// Sections that exercise every layout rule: errors, escapes, blanks-only text, two instances,
// an empty section, the code set, an empty instance and an error instance.
std::vector<Section> fullMachine() {
  return {
      {"CPU_Information",
       "CPU",
       {{{"Name", {"Core \"i7\" <8700> & Tom's", ""}},
         {"AddressWidth", {"64", ""}},
         {"Caption", {"Intel64 Family 6 Model 158", ""}},
         {"CurrentVoltage", {"", "Failed reading property [0x80041002]"}}}}},
      {"BIOS_Information",
       "BIOS",
       {{{"SerialNumber", {"   ", ""}}, {"SMBIOSBIOSVersion", {"1.2.3", ""}}},
        {{"SerialNumber", {"SN 42", ""}}, {"SMBIOSBIOSVersion", {"A07", ""}}}}},
      {"DiskDrive_Information", "DiskDrive", {}},
      {"OperatingSystem_Information",
       "OperatingSystem",
       {{{"CodeSet", {"1252", ""}}, {"Caption", {"Debian GNU/Linux", ""}}}}},
      {"NetworkAdapter_Information",
       "NetworkAdapter",
       {{{"Gamma", {"g", ""}}, {"Beta", {"kept", "e2"}}, {"Alpha", {"", "e1"}}},
        {},
        {{"NetworkAdapter", {"", "Failed connecting to WMI Service [0x80041003]"}}}}},
  };
}

TEST(ResultsDocument, FullReportMatchesTheExpectedBytes) {
  TemporaryDirectory dir;
  const auto report = dir.path() / "results.xml";
  writeResultsDocument(report, tasksOf(fullMachine()), (kData / "full_report_sfdc.xml").string());
  EXPECT_EQ(readWellFormedReport(report), readFile(kData / "full_report.xml"));
}

enum class Salesforce { kNotSet, kWritten, kMissing, kFolder };

TEST(ResultsDocument, FramingRules) {
  struct Case {
    const char* name;
    std::vector<Section> sections;
    Salesforce salesforce;
    std::string salesforceContent;
    std::string expected;
  };
  const Section cpu = {"CPU_Information", "CPU", {{{"Name", {"x", ""}}}}};
  const std::string cpuXml =
      "    <CPU_Information>\n"
      "        <CPU id=\"1\">\n"
      "            <Name>x</Name>\n"
      "        </CPU>\n"
      "    </CPU_Information>\n";
  const Case cases[] = {
      {"nothing at all", {}, Salesforce::kNotSet, "", kDeclarationAnsi + "<Report/>\n"},
      {"no salesforce file set",
       {cpu},
       Salesforce::kNotSet,
       "",
       kDeclarationAnsi + "<Report>\n" + cpuXml + "</Report>\n"},
      {"salesforce file gone",
       {cpu},
       Salesforce::kMissing,
       "",
       kDeclarationAnsi + "<Report>\n" + cpuXml + "</Report>\n"},
      {"salesforce path is a folder",
       {cpu},
       Salesforce::kFolder,
       "",
       kDeclarationAnsi + "<Report>\n" + cpuXml + "</Report>\n"},
      {"salesforce file not well formed",
       {cpu},
       Salesforce::kWritten,
       "<Account><Name>open</Account>",
       kDeclarationAnsi + "<Report>\n" + cpuXml + "</Report>\n"},
      {"indented salesforce file keeps its whitespace as text",
       {},
       Salesforce::kWritten,
       "<Account>\n    <Id>7</Id>\n</Account>\n",
       kDeclarationAnsi + "<Report>\n    <sfdc>\n        <Account>\n            \n    \n\n" +
           "            <Id>7</Id>\n        </Account>\n    </sfdc>\n</Report>\n"},
      {"salesforce root named sfdc nests",
       {cpu},
       Salesforce::kWritten,
       "<sfdc><Id>7</Id></sfdc>",
       kDeclarationAnsi + "<Report>\n    <sfdc>\n        <sfdc>\n            <Id>7</Id>\n" +
           "        </sfdc>\n    </sfdc>\n" + cpuXml + "</Report>\n"},
      {"operating system without CodeSet",
       {{"OperatingSystem_Information", "OperatingSystem", {{{"Caption", {"Debian", ""}}}}}},
       Salesforce::kNotSet,
       "",
       kDeclarationAnsi +
           "<Report>\n    <OperatingSystem_Information>\n        <OperatingSystem id=\"1\">\n"
           "            <Caption>Debian</Caption>\n        </OperatingSystem>\n"
           "    </OperatingSystem_Information>\n</Report>\n"},
      {"operating system with an empty CodeSet",
       {{"OperatingSystem_Information", "OperatingSystem", {{{"CodeSet", {"", ""}}}}}},
       Salesforce::kNotSet,
       "",
       kDeclarationAnsi +
           "<Report>\n    <OperatingSystem_Information>\n        <OperatingSystem id=\"1\">\n"
           "            <CodeSet/>\n        </OperatingSystem>\n"
           "    </OperatingSystem_Information>\n</Report>\n"},
      {"later operating-system instance wins",
       {{"OperatingSystem_Information",
         "OperatingSystem",
         {{{"CodeSet", {"1252", ""}}}, {{"CodeSet", {"850", ""}}}}}},
       Salesforce::kNotSet,
       "",
       "<?xml version=\"1.0\" encoding=\"Windows-850\"?>\n"
       "<Report>\n    <OperatingSystem_Information>\n"
       "        <OperatingSystem id=\"1\">\n            <CodeSet>1252</CodeSet>\n"
       "        </OperatingSystem>\n"
       "        <OperatingSystem id=\"2\">\n            <CodeSet>850</CodeSet>\n"
       "        </OperatingSystem>\n"
       "    </OperatingSystem_Information>\n</Report>\n"},
      {"CodeSet of another section is no encoding",
       {{"CPU_Information", "CPU", {{{"CodeSet", {"1252", ""}}}}}},
       Salesforce::kNotSet,
       "",
       kDeclarationAnsi + "<Report>\n    <CPU_Information>\n        <CPU id=\"1\">\n"
                          "            <CodeSet>1252</CodeSet>\n        </CPU>\n"
                          "    </CPU_Information>\n</Report>\n"},
      {"ids restart in every section",
       {cpu, {"Video_Information", "Video", {{{"Name", {"a", ""}}}, {{"Name", {"b", ""}}}}}, cpu},
       Salesforce::kNotSet,
       "",
       kDeclarationAnsi + "<Report>\n" + cpuXml +
           "    <Video_Information>\n"
           "        <Video id=\"1\">\n            <Name>a</Name>\n        </Video>\n"
           "        <Video id=\"2\">\n            <Name>b</Name>\n        </Video>\n"
           "    </Video_Information>\n" +
           cpuXml + "</Report>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory dir;
    std::optional<std::string> salesforceIdFile;
    switch (c.salesforce) {
      case Salesforce::kNotSet:
        break;
      case Salesforce::kWritten:
        salesforceIdFile = dir.writeFile("sfdc.xml", c.salesforceContent).string();
        break;
      case Salesforce::kMissing:
        salesforceIdFile = (dir.path() / "sfdc.xml").string();
        break;
      case Salesforce::kFolder:
        salesforceIdFile = dir.path().string();
        break;
    }
    const auto report = dir.path() / "results.xml";
    writeResultsDocument(report, tasksOf(c.sections), salesforceIdFile);
    EXPECT_EQ(readWellFormedReport(report), c.expected);
  }
}

// Control characters that XML 1.0 forbids would make the whole report unreadable.
TEST(ResultsDocument, ForbiddenControlCharactersBecomeQuestionMarks) {
  struct Case {
    const char* name;
    std::string value;
    std::string error;
    std::string written;
  };
  const Case cases[] = {
      {"every forbidden character",
       "\x01\x02\x03\x04\x05\x06\x07\x08\x0b\x0c\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18"
       "\x19\x1a\x1b\x1c\x1d\x1e\x1f",
       "", "<Name>" + std::string(28, '?') + "</Name>"},
      {"a NUL inside a device string",
       "Disk\0"
       "2"s,
       "", "<Name>Disk?2</Name>"},
      {"tab, line feed and carriage return kept", "a\tb\nc\rd", "", "<Name>a\tb\nc\rd</Name>"},
      {"everything else byte for byte", "\x7f\x80\xe9\xff&", "",
       "<Name>\x7f\x80\xe9\xff&amp;</Name>"},
      {"bytes the code page leaves undefined", "\x81\x8d\x8f\x90\x9d", "",
       "<Name>" + std::string(5, '?') + "</Name>"},
      {"error texts too", "v",
       "bad\x01"
       "byte",
       "<Name>v</Name>\n            <DebugInfo>Name : [bad?byte] *** </DebugInfo>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory dir;
    const auto report = dir.path() / "results.xml";
    writeResultsDocument(report,
                         tasksOf({{"CPU_Information", "CPU", {{{"Name", {c.value, c.error}}}}}}),
                         std::nullopt);
    EXPECT_EQ(readWellFormedReport(report),
              kDeclarationAnsi + "<Report>\n    <CPU_Information>\n" +
                  "        <CPU id=\"1\">\n            " + c.written +
                  "\n        </CPU>\n    </CPU_Information>\n</Report>\n");
  }
}

TEST(ResultsDocument, ForbiddenCharacterFromTheSalesforceFileBecomesQuestionMark) {
  TemporaryDirectory dir;
  const auto sfdc = dir.writeFile("sfdc.xml", "<Account>x&#1;y</Account>");
  const auto report = dir.path() / "results.xml";
  writeResultsDocument(report, {}, sfdc.string());
  EXPECT_EQ(readWellFormedReport(report),
            kDeclarationAnsi +
                "<Report>\n    <sfdc>\n        <Account>x?y</Account>\n"
                "    </sfdc>\n</Report>\n");
}

// The text an XML reader finds at `path` in the report, as UTF-8.
std::string readBack(const boost::filesystem::path& report, const std::string& path) {
  const ProgramResult read =
      runProgram("/usr/bin/xmllint", {"--xpath", "string(" + path + ")", report.string()},
                 report.parent_path());
  EXPECT_EQ(read.exitStatus, 0) << read.err;
  return read.out.ends_with('\n') ? read.out.substr(0, read.out.size() - 1) : read.out;
}

TEST(ResultsDocument, SalesforceTextReadsBackAsWritten) {
  const struct Case {
    const char* name;
    std::string file;
    std::string readBack;
  } cases[] = {
      {"UTF-8 without declaration", "<Account><Name>M\xC3\xBCller & S\xC3\xB6hne</Name></Account>",
       "M\xC3\xBCller & S\xC3\xB6hne"},
      {"UTF-8 declared, with a byte-order mark",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
       "<Account><Name>Caf\xC3\xA9 \xE2\x84\xA2</Name></Account>",
       "Caf\xC3\xA9 \xE2\x84\xA2"},
      {"ISO-8859-1 declared",
       "<?xml version='1.0' encoding='ISO-8859-1'?><Account><Name>M\xFCller</Name></Account>",
       "M\xC3\xBCller"},
      {"windows-1252 declared",
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?><Account><Name>\x80 \x93x\x94</Name>"
       "</Account>",
       "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"},
      {"character references", "<Account><Name>&#252;&#x2122;&#x101;</Name></Account>",
       "\xC3\xBC\xE2\x84\xA2?"},
      {"outside the code page", "<Account><Name>\xC4\x81\xE4\xB8\xAD</Name></Account>", "??"},
      {"bytes that spell no UTF-8 in a file declared UTF-8",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Account><Name>a\xFC\xC3"
       "b</Name></Account>",
       "a??b"},
      {"attribute values too", "<Account Owner=\"J\xC3\xBCrgen\"><Name>x</Name></Account>",
       "J\xC3\xBCrgen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory dir;
    const auto report = dir.path() / "results.xml";
    writeResultsDocument(report, {}, dir.writeFile("sfdc.xml", c.file).string());
    readWellFormedReport(report);
    const bool attribute = c.file.find("Owner=") != std::string::npos;
    EXPECT_EQ(
        readBack(report, attribute ? "/Report/sfdc/Account/@Owner" : "/Report/sfdc/Account/Name"),
        c.readBack);
  }
}

// Windows programs label the record with what is at hand, not with what it is: it is read as
// what its bytes are, and no text is lost for a wrong label.
TEST(ResultsDocument, SalesforceRecordIsReadAsWhatItsBytesAre) {
  // "<Account><Name>é</Name></Account>" in UTF-16, little end first, after its byte-order mark.
  static constexpr char kUtf16Record[] =
      "\xFF\xFE<\0A\0c\0c\0o\0u\0n\0t\0>\0<\0N\0a\0m\0e\0>\0\xE9\0<\0/\0N\0a"
      "\0m\0e\0>\0<\0/\0A\0c\0c\0o\0u\0n\0t\0>\0";
  const std::string account = "<Account><Name>";
  const std::string end = "</Name></Account>";
  const struct Case {
    const char* name;
    std::string file;
    std::string readBack;
  } cases[] = {
      {"UTF-16 declared over ASCII, as a writer to a string declares it",
       "<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n" + account + "Acme Ltd" + end, "Acme Ltd"},
      {"UTF-16 with its byte-order mark", std::string(kUtf16Record, sizeof kUtf16Record - 1),
       "\xC3\xA9"},
      {"ISO-8859-1 declared over Windows-1252 quotes and euro sign",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + account + "\x93" + "Acme\x94 \x80" + end,
       "\xE2\x80\x9C"
       "Acme\xE2\x80\x9D \xE2\x82\xAC"},
      {"US-ASCII declared over Windows-1252",
       "<?xml version='1.0' encoding='us-ascii'?>" + account + "M\xFCller \x80" + end,
       "M\xC3\xBCller \xE2\x82\xAC"},
      {"Windows-1252 without declaration", account + "Caf\xE9 M\xFCller" + end,
       "Caf\xC3\xA9 M\xC3\xBCller"},
      {"UTF-8 without declaration stays UTF-8", account + "Caf\xC3\xA9" + end, "Caf\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory dir;
    const auto report = dir.path() / "results.xml";
    writeResultsDocument(report, {}, dir.writeFile("sfdc.xml", c.file).string());
    readWellFormedReport(report);
    EXPECT_EQ(readBack(report, "/Report/sfdc/Account/Name"), c.readBack);
  }
}

const std::string kFailedParsing = "Failed parsing Saleforce XML: ";

// A byte-order mark names the record's encoding whatever its declaration says, and a record
// that cannot be read in full is left out with the reader's message, never cut short unsaid.
TEST(ResultsDocument, SalesforceRecordIsReadInTheEncodingItsMarkNames) {
  const std::string zoeEuro = "Zo\xC3\xAB \xE2\x82\xAC";
  const std::string record = "<Account><Name>" + zoeEuro + "</Name></Account>";
  const std::u32string wideRecord = U"<Account><Name>Zo\u00EB \u20AC</Name></Account>";
  const struct Case {
    const char* name;
    std::string file;
    std::optional<std::string> readBack;  // nullopt: left out with the message
  } cases[] = {
      {"UTF-8 mark, ISO-8859-1 declared",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + record, zoeEuro},
      {"UTF-8 mark, windows-1252 declared",
       "\xEF\xBB\xBF<?xml version='1.0' encoding='windows-1252'?>\r\n" + record, zoeEuro},
      {"UTF-32 little-endian with its mark", utf32Units(U"\uFEFF" + wideRecord, false), zoeEuro},
      {"UTF-32 big-endian with its mark, UTF-32 declared",
       utf32Units(U"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-32\"?>" + wideRecord, true),
       zoeEuro},
      {"UTF-32 little-endian without its mark", utf32Units(wideRecord, false), std::nullopt},
      {"a zero character between two records",
       "<Account><Id>1</Id></Account>"s + '\0' + "<Account><Id>2</Id></Account>", std::nullopt},
      {"zeros after the record, as a string written with its terminator", record + "\0\0"s,
       zoeEuro},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory dir;
    const auto report = dir.path() / "results.xml";
    testing::internal::CaptureStderr();
    writeResultsDocument(report, {}, dir.writeFile("sfdc.xml", c.file).string());
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string written = readWellFormedReport(report);
    if (c.readBack) {
      EXPECT_EQ(readBack(report, "/Report/sfdc/Account/Name"), *c.readBack);
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(written, kDeclarationAnsi + "<Report/>\n");
      EXPECT_TRUE(err.starts_with(kFailedParsing)) << err;
    }
  }
}

// The lines of the report from "<sfdc>" to "</sfdc>".
std::string salesforceSection(const std::string& report) {
  const std::size_t start = report.find("    <sfdc>");
  const std::string end = "    </sfdc>\n";
  const std::size_t stop = report.find(end);
  if (start == std::string::npos || stop == std::string::npos) return "";
  return report.substr(start, stop + end.size() - start);
}

// The salesforce section of a well-formed report on `file`, whose operating system reports
// `codeSet` (none when empty).
std::string copiedSection(const std::string& file, const std::string& codeSet) {
  TemporaryDirectory dir;
  const auto report = dir.path() / "results.xml";
  std::vector<Section> sections;
  if (!codeSet.empty()) {
    sections.push_back(
        {"OperatingSystem_Information", "OperatingSystem", {{{"CodeSet", {codeSet, ""}}}}});
  }
  writeResultsDocument(report, tasksOf(sections), dir.writeFile("sfdc.xml", file).string());
  return salesforceSection(readWellFormedReport(report));
}

// Names come from the file as they are when the report can hold them, escaped as _xHHHH_ when
// not, so that the report stays well-formed XML and no text of the record is lost.
TEST(ResultsDocument, SalesforceNamesAreWrittenAsXmlNames) {
  const struct Case {
    const char* name;
    std::string file;
    std::string codeSet;
    std::string section;
  } cases[] = {
      {"valid names stay as they are",
       "<Kunde_Stra\xC3\x9F"
       "e xmlns:a-b.c=\"urn:x\" a-b.c:d=\"1\"><\xC5\xA0ko.da>x</\xC5\xA0ko.da></Kunde_Stra\xC3\x9F"
       "e>",
       "",
       "<Kunde_Stra\xDF"
       "e xmlns:a-b.c=\"urn:x\" a-b.c:d=\"1\">\n            <\x8Ako.da>x</\x8Ako.da>\n"
       "        </Kunde_Stra\xDF"
       "e>\n"},
      {"element names outside the code page",
       "<Account><\xE5\x90\x8D\xE5\x89\x8D>Tanaka</\xE5\x90\x8D\xE5\x89\x8D><a\xF0\x9F\x98\x80>x</"
       "a\xF0\x9F\x98\x80></Account>",
       "",
       "<Account>\n            <_x540D__x524D_>Tanaka</_x540D__x524D_>\n"
       "            <a_x0001F600_>x</a_x0001F600_>\n        </Account>\n"},
      {"attribute names outside the code page, which would have been the same",
       "<Account \xE5\xB1\x9E\xE6\x80\xA7=\"a\" \xE5\x90\x8D\xE5\x89\x8D=\"b\" Gr\xC3\xB6\xC3\x9F"
       "e=\"L\"/>",
       "",
       "<Account _x5C5E__x6027_=\"a\" _x540D__x524D_=\"b\" Gr\xF6\xDF"
       "e=\"L\"/>\n"},
      {"first characters no name may start with",
       "<Account><1st>a</1st><\xC2\xB7x>b</\xC2\xB7x><-y>c</-y><\xC5\x81\xC3\xB3"
       "d\xC5\xBA>d</"
       "\xC5\x81\xC3\xB3"
       "d\xC5\xBA></Account>",
       "",
       "<Account>\n            <_x0031_st>a</_x0031_st>\n            <_x00B7_x>b</_x00B7_x>\n"
       "            <_x002D_y>c</_x002D_y>\n            <_x0141_\xF3"
       "d_x017A_>d</_x0141_\xF3"
       "d_x017A_>\n"
       "        </Account>\n"},
      {"characters of the code page that no name may hold",
       "<Account><a\xE2\x82\xAC>1</a\xE2\x82\xAC><b\xC3\x97"
       "c>2</b\xC3\x97"
       "c></Account>",
       "",
       "<Account>\n            <a_x20AC_>1</a_x20AC_>\n            <b_x00D7_c>2</b_x00D7_c>\n"
       "        </Account>\n"},
      {"an escaped name beside the same name written out keeps both",
       "<Account \xE5\x90\x8D=\"1\" "
       "_x540D_=\"2\"><\xE5\x90\x8D>3</\xE5\x90\x8D><_x540D_>4</_x540D_>"
       "</Account>",
       "",
       "<Account _x540D_=\"1\" _x540D__2=\"2\">\n            <_x540D_>3</_x540D_>\n"
       "            <_x540D_>4</_x540D_>\n        </Account>\n"},
      {"an attribute the file repeats", "<Account x=\"1\" x=\"2\" x_2=\"3\"/>", "",
       "<Account x=\"1\" x_2=\"2\" x_2_2=\"3\"/>\n"},
      {"comment with two hyphens in a row and one at its end",
       "<Account><!-- a -- b ---><Id>7</Id></Account>", "",
       "<Account>\n            <!-- a - - b - -->\n            <Id>7</Id>\n        </Account>\n"},
      {"letters beyond ASCII under another code page",
       "<Gr\xC3\xB6\xC3\x9F"
       "e Stra\xC3\x9F"
       "e=\"1\" \xE5\x90\x8D=\"2\">x</Gr\xC3\xB6\xC3\x9F"
       "e>",
       "850", "<Gr_x00F6__x00DF_e Stra_x00DF_e=\"1\" _x540D_=\"2\">x</Gr_x00F6__x00DF_e>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(copiedSection(c.file, c.codeSet),
              "    <sfdc>\n        " + c.section + "    </sfdc>\n");
  }
}

// A reader that knows namespaces takes a colon in a name only between a prefix that a
// declaration in scope binds and a local name; every other colon is escaped like any character
// a name may not hold there.
TEST(ResultsDocument, SalesforceNamesKeepOnlyTheColonsOfBoundPrefixes) {
  const struct Case {
    const char* name;
    std::string file;
    std::string codeSet;
    std::string section;
  } cases[] = {
      {"two colons after a bound prefix", "<x:y:z xmlns:x=\"urn:x\">1</x:y:z>", "",
       "<x:y_x003A_z xmlns:x=\"urn:x\">1</x:y_x003A_z>\n"},
      {"two colons, no prefix bound", "<Account><a:b:c>1</a:b:c></Account>", "",
       "<Account>\n            <a_x003A_b_x003A_c>1</a_x003A_b_x003A_c>\n        </Account>\n"},
      {"a colon first or last", "<Account xmlns:Id=\"urn:i\"><:Id>1</:Id><Id:>2</Id:></Account>",
       "",
       "<Account xmlns:Id=\"urn:i\">\n            <_x003A_Id>1</_x003A_Id>\n"
       "            <Id_x003A_>2</Id_x003A_>\n        </Account>\n"},
      {"an attribute prefix bound nowhere", "<a b:c=\"1\"/>", "", "<a b_x003A_c=\"1\"/>\n"},
      {"prefixes bound on the element, on an ancestor, and xml",
       "<sf:Account xmlns:sf=\"urn:sf\" xml:lang=\"de\"><sf:Id sf:type=\"n\">7</sf:Id>"
       "</sf:Account>",
       "",
       "<sf:Account xmlns:sf=\"urn:sf\" xml:lang=\"de\">\n"
       "            <sf:Id sf:type=\"n\">7</sf:Id>\n        </sf:Account>\n"},
      {"a prefix a sibling binds", "<Account><a xmlns:p=\"urn:p\"/><p:b/></Account>", "",
       "<Account>\n            <a xmlns:p=\"urn:p\"/>\n            <p_x003A_b/>\n"
       "        </Account>\n"},
      {"declarations a reader refuses bind nothing",
       "<Account xmlns:p=\"\" xmlns:xmlns=\"urn:x\" xmlns:q=\"http://www.w3.org/2000/xmlns/\" "
       "xmlns:r=\"http://www.w3.org/XML/1998/namespace\" xmlns:xml=\"urn:x\"><p:x/><q:y/>"
       "<r:z/></Account>",
       "",
       "<Account xmlns_x003A_p=\"\" xmlns_x003A_xmlns=\"urn:x\" "
       "xmlns_x003A_q=\"http://www.w3.org/2000/xmlns/\" "
       "xmlns_x003A_r=\"http://www.w3.org/XML/1998/namespace\" xmlns_x003A_xml=\"urn:x\">\n"
       "            <p_x003A_x/>\n            <q_x003A_y/>\n            <r_x003A_z/>\n"
       "        </Account>\n"},
      {"xmlns as the prefix of an element", "<xmlns:Account/>", "", "<xmlns_x003A_Account/>\n"},
      {"a local name that cannot start a name",
       "<Account xmlns:p=\"urn:p\"><p:1st>1</p:1st></Account>", "",
       "<Account xmlns:p=\"urn:p\">\n            <p:_x0031_st>1</p:_x0031_st>\n"
       "        </Account>\n"},
      {"two prefixes of one namespace naming one attribute twice",
       "<Account xmlns:a=\"urn:u\" xmlns:b=\"urn:u\" a:x=\"1\" b:x=\"2\" b:y=\"3\"/>", "",
       "<Account xmlns:a=\"urn:u\" xmlns:b=\"urn:u\" a:x=\"1\" b_x003A_x=\"2\" b:y=\"3\"/>\n"},
      {"a prefix beyond ASCII under another code page",
       "<Gr\xC3\xB6:a xmlns:Gr\xC3\xB6=\"urn:g\" Gr\xC3\xB6:b=\"1\"/>", "850",
       "<Gr_x00F6_:a xmlns:Gr_x00F6_=\"urn:g\" Gr_x00F6_:b=\"1\"/>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(copiedSection(c.file, c.codeSet),
              "    <sfdc>\n        " + c.section + "    </sfdc>\n");
  }
}

// Whatever the salesforce file holds, the report is written and well-formed: entities beyond
// the five XML defines stay as written, and what cannot be read or is nested too deep to be
// read safely leaves the report without its copy.
TEST(ResultsDocument, HostileSalesforceFilesLeaveAWellFormedReport) {
  TemporaryDirectory dir;
  const struct {
    const char* name;
    std::function<boost::filesystem::path()> make;
    std::optional<std::string> copiedName;  // nullopt: no salesforce copy
  } cases[] = {
      {"entity bomb",
       [&] {
         return dir.writeFile("bomb.xml",
                              withEntityBomb("Account", "<Account><Name>&lol9;</Name></Account>"));
       },
       "&lol9;"},
      {"external entity",
       [&] {
         return dir.writeFile(
             "own.xml", withExternalEntity("Account", "<Account><Name>&own;</Name></Account>"));
       },
       "&own;"},
      {"nested 100 000 levels",
       [&] {
         return dir.writeFile("deep.xml",
                              "<Account><Name>x</Name>" + nestedElements(100000) + "</Account>");
       },
       std::nullopt},
      {"pipe without a writer",
       [&] {
         const boost::filesystem::path pipe = dir.path() / "pipe.xml";
         EXPECT_EQ(mkfifo(pipe.c_str(), 0600), 0);
         return pipe;
       },
       std::nullopt},
      {"device", [] { return boost::filesystem::path("/dev/null"); }, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto report = dir.path() / "results.xml";
    writeResultsDocument(report, {}, c.make().string());
    const std::string written = readWellFormedReport(report);
    if (c.copiedName) {
      EXPECT_EQ(readBack(report, "/Report/sfdc/Account/Name"), *c.copiedName);
    } else {
      EXPECT_EQ(written, kDeclarationAnsi + "<Report/>\n");
    }
  }
}

TEST(ResultsDocument, ReportWithNastyValuesIsWellFormed) {
  std::string everyByte;
  for (int byte = 0; byte < 0x80; ++byte) everyByte += static_cast<char>(byte);
  // Bytes the Windows-1252 decoder knows: the code page the report declares.
  for (int byte = 0x80; byte < 0x100; ++byte) {
    if (byte != 0x81 && byte != 0x8d && byte != 0x8f && byte != 0x90 && byte != 0x9d) {
      everyByte += static_cast<char>(byte);
    }
  }
  std::vector<Section> machine = fullMachine();
  machine.push_back({"Video_Information",
                     "Video",
                     {{{"Name", {everyByte, everyByte}},
                       {"Blanks", {"  ", ""}},
                       {"Markup", {"]]><!-- --><?pi?><![CDATA[x]]>&#1;", "</Report>"}}}}});
  TemporaryDirectory dir;
  const auto report = dir.path() / "results.xml";
  writeResultsDocument(report, tasksOf(machine), (kData / "full_report_sfdc.xml").string());

  const ProgramResult lint = xmllint(report);
  EXPECT_EQ(lint.exitStatus, 0) << lint.err;
  EXPECT_EQ(lint.err, "");
}

TEST(ResultsDocument, GoldenReportIsWellFormed) {
  const ProgramResult lint = xmllint(kData / "full_report.xml");
  EXPECT_EQ(lint.exitStatus, 0) << lint.err;
}

TEST(ResultsDocument, UnwritableReportThrowsTheWritersError) {
  TemporaryDirectory dir;
  boost::filesystem::create_directory(dir.path() / "results.xml");
  EXPECT_THROW(writeResultsDocument(dir.path() / "results.xml", {}, std::nullopt),
               boost::property_tree::xml_parser_error);
}

TEST(AssessmentControllerReport, WriteReportReplacesResultsXmlInTheWorkingFolder) {
  TemporaryDirectory dir;
  const ScopedWorkingDirectory inDir(dir.path());
  dir.writeFile("results.xml", std::string(4096, 'x'));
  dir.writeFile("sfdc.xml", "<Account><Id>7</Id></Account>");
  AssessmentController controller;
  const auto collector = boost::make_shared<PresetCollector>(
      "CPU_Information", "CPU", std::vector<PropertyMap>{{{"Name", {"x", ""}}}});
  controller.addTask(collector);
  controller.setSalesforceIdFile("./sfdc.xml");

  EXPECT_EQ(controller.writeReport(), "./results.xml");
  EXPECT_EQ(readWellFormedReport(dir.path() / "results.xml"),
            kDeclarationAnsi +
                "<Report>\n    <sfdc>\n        <Account>\n            <Id>7</Id>\n"
                "        </Account>\n    </sfdc>\n    <CPU_Information>\n        <CPU id=\"1\">\n"
                "            <Name>x</Name>\n        </CPU>\n    </CPU_Information>\n</Report>\n");
  // The collector's lock was only passed through.
  ASSERT_TRUE(collector->lock().try_lock());
  collector->lock().unlock();
}

}  // namespace
