#include "service/rules_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem/fstream.hpp>

#include <gtest/gtest.h>

#include "service/installed_rules.h"
#include "tests/support/temporary_directory.h"

namespace {

std::string packagedText() {
  boost::filesystem::ifstream in(RVB_DEFAULT_RULES_FILE, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The line of the packaged file on which `text` first stands.
int lineOf(const std::string& file, const std::string& text) {
  const auto at = file.find(text);
  EXPECT_NE(at, std::string::npos) << text;
  return 1 + static_cast<int>(std::count(file.begin(), file.begin() + at, '\n'));
}

TEST(RulesFile, ThePackagedFileHoldsTheBundledRules) {
  const CompatibilityRules rules = readRulesFile(RVB_DEFAULT_RULES_FILE);

  EXPECT_EQ(rules.identity.name, "Veltrane bundled rules");
  EXPECT_EQ(rules.identity.version, "1.1");
  EXPECT_EQ(rules.identity.date, "2027-01-04");
  EXPECT_EQ(rules.processor.requiredWidth, 64u);
  EXPECT_TRUE(rules.processor.virtualisationRequired);
  EXPECT_EQ(rules.memory.requiredKb, 1792u * 1024);
  EXPECT_EQ(rules.memory.recommendedKb, 3584u * 1024);
  for (const DeviceClassRules* devices : {&rules.video, &rules.network, &rules.audio}) {
    EXPECT_EQ(devices->supportedVendors.count("10de"), 1u);
  }
  // Video also takes the basic display of a server's management controller: Matrox and ASPEED.
  EXPECT_EQ(rules.video.supportedVendors.size(), 14u);
  EXPECT_EQ(rules.video.supportedVendors.count("102b"), 1u);
  EXPECT_EQ(rules.video.supportedVendors.count("1a03"), 1u);
  EXPECT_EQ(rules.network.supportedVendors.size(), 12u);
  EXPECT_EQ(rules.audio.supportedVendors.size(), 12u);
  EXPECT_EQ(rules.network.supportedVendors.count("1a03"), 0u);
  EXPECT_EQ(rules.processor.virtualisationKnown.size(), 6u);
  EXPECT_EQ(rules.processor.virtualisationKnown[0], "core(tm) i");
  EXPECT_FALSE(rules.processor.virtualisationOffNote.empty());
  EXPECT_NE(rules.processor.virtualMachineNote.find("{hypervisor}"), std::string::npos);
  EXPECT_EQ(rules.software.instanceIdPrefixes,
            (std::vector<std::string>{"ROOT\\", "SWD\\", "SW\\", "UMB\\", "BTH\\", "{"}));
  EXPECT_EQ(rules.software.note, "Software, not hardware: not judged.");
  ASSERT_EQ(rules.virtualMachine.size(), 23u);
  EXPECT_EQ(rules.virtualMachine[0].section, "ComputerSystem_Information");
  EXPECT_EQ(rules.virtualMachine[0].text, "qemu");
  EXPECT_FALSE(rules.virtualMachine[0].whole);
  EXPECT_TRUE(rules.virtualMachine.back().whole);
  EXPECT_EQ(rules.virtualMachine.back().hypervisor, "VirtualBox");
  EXPECT_FALSE(rules.overall.compatibleWithNotes.empty());
  EXPECT_EQ(rules.drives.buses.size(), 4u);
  EXPECT_EQ(rules.drives.driveTypes.size(), 3u);
  EXPECT_EQ(rules.drives.otherwise.verdict, Verdict::undetermined);
  ASSERT_EQ(rules.links.size(), 3u);
  EXPECT_EQ(rules.links[2].url, "https://support.veltrane.example/");
  EXPECT_EQ(rules.links[2].text, "Contact support");
}

TEST(RulesFile, WrappedNotesAreReadAsOneLine) {
  TemporaryDirectory folder;
  const auto file = folder.writeFile(
      "rules.xml", boost::algorithm::replace_first_copy(
                       packagedText(), "<note case=\"compatible\">This PC can move onto Veltrane.",
                       "<note case=\"compatible\">\n      This PC\n      can move onto Veltrane."));

  EXPECT_EQ(readRulesFile(file.string()).overall.compatible, "This PC can move onto Veltrane.");
}

// Each broken file is refused with its name, the line at fault and what is wrong there.
TEST(RulesFile, AFileThatCannotBeUsedIsRefusedWithFileLineAndReason) {
  const std::string packaged = packagedText();
  const struct {
    const char* name;
    std::string from;  // replaced everywhere in the packaged file by `to`
    std::string to;
    std::string faultyLine;  // text on the line the message names; empty: the changed line
    std::string reason;
  } cases[] = {
      {"not well-formed", "Network drive:", "Network & drive:", "", "xmlParseEntityRef: no name"},
      {"other root element", "compatibility-rules", "rules", "<rules format",
       "<rules> where <compatibility-rules> belongs"},
      {"unknown format", "format=\"1\"", "format=\"2\"", "",
       "format 2 is not known; this service reads format 1"},
      {"unknown element", "links>", "link-list>", "",
       "<compatibility-rules> has no element <link-list>"},
      {"misspelt attribute",
       "required-kb=", "requierd-kb=", "requierd-kb=", "<memory> has no attribute requierd-kb"},
      {"limit not a number", "required-kb=\"1835008\"", "required-kb=\"1.75G\"", "1.75G",
       "<memory> required-kb is not a whole number: \"1.75G\""},
      {"unknown verdict", "<bus name=\"SCSI\" verdict=\"yes\"/>",
       "<bus name=\"SCSI\" verdict=\"maybe\"/>", "verdict=\"maybe\"",
       "verdict \"maybe\" is not one of yes, next, unknown, no"},
      {"vendor id too long", "<vendor id=\"15ad\"/>", "<vendor id=\"15adf\"/>", "15adf",
       "vendor id \"15adf\" is not four hexadecimal digits"},
      {"note missing",
       "<note case=\"not-reported\">The report does not give the memory size: run the check\n"
       "      again.</note>",
       "", "<memory required-kb", "<memory> lacks the note for not-reported"},
      {"identity missing",
       "<identity name=\"Veltrane bundled rules\" version=\"1.1\" date=\"2027-01-04\"/>", "",
       "<compatibility-rules format", "the rules lack <identity>"},
      {"identity without date", " date=\"2027-01-04\"", "", "<identity name",
       "<identity> needs the attribute date"},
      {"unknown element in processor", "<virtualisation-known name-contains=\"Xeon\"/>",
       "<virtualisation name-contains=\"Xeon\"/>", "",
       "<processor> holds <note> and <virtualisation-known>, not <virtualisation>"},
      {"empty processor name part", "name-contains=\"Xeon\"", "name-contains=\"\"", "",
       "<virtualisation-known> name-contains is empty"},
      {"empty software prefix", "prefix=\"UMB\\\"", "prefix=\"\"", "",
       "<instance-id> prefix is empty"},
      {"software note missing",
       "<note case=\"nothing-to-judge\">Compatible: no hardware to judge</note>", "", "<software>",
       "<software> lacks the note for nothing-to-judge"},
      {"evidence with two tests", "contains=\"Nutanix\"", "contains=\"Nutanix\" is=\"AHV\"",
       "hypervisor=\"Nutanix AHV\"", "<evidence> needs either contains or is"},
      {"evidence naming no hypervisor",
       "contains=\"Nutanix\"\n              hypervisor=\"Nutanix AHV\"/>", "contains=\"Nutanix\"/>",
       "contains=\"Nutanix\"/>", "<evidence> needs the attribute hypervisor"},
      {"a category twice", "<devices class=\"audio\">", "<devices class=\"network\">", "",
       "a second <devices class=network>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory folder;
    const std::string changed = boost::algorithm::replace_all_copy(packaged, c.from, c.to);
    ASSERT_NE(changed, packaged);
    const auto file = folder.writeFile("site rules.xml", changed);

    try {
      readRulesFile(file.string());
      ADD_FAILURE() << "the file was accepted";
    } catch (const RulesFileError& error) {
      EXPECT_EQ(std::string(error.what()),
                file.string() + ":" +
                    std::to_string(c.faultyLine.empty() ? lineOf(packaged, c.from)
                                                        : lineOf(changed, c.faultyLine)) +
                    ": " + c.reason);
    }
  }
}

// A rules file written for the service before it knew software, virtual machines and the notes
// that say why is read as before, and judges as before.
TEST(RulesFile, AFileWithoutTheLaterElementsStillReads) {
  const CompatibilityRules rules =
      readRulesFile(std::string(RVB_TEST_DATA) + "/rules-1.0/compatibility-rules.xml");

  EXPECT_EQ(rules.identity.version, "1.0");
  EXPECT_TRUE(rules.processor.virtualisationKnown.empty());
  EXPECT_TRUE(rules.processor.virtualisationOffNote.empty());
  EXPECT_TRUE(rules.processor.virtualMachineNote.empty());
  EXPECT_TRUE(rules.software.instanceIdPrefixes.empty());
  EXPECT_TRUE(rules.virtualMachine.empty());
  EXPECT_TRUE(rules.overall.compatibleWithNotes.empty());
}

TEST(RulesFile, AFileThatCannotBeReadIsRefusedWithItsName) {
  TemporaryDirectory folder;
  const auto missing = folder.path() / "missing.xml";
  const auto empty = folder.writeFile("empty.xml", "");
  EXPECT_THROW(
      {
        try {
          readRulesFile(missing.string());
        } catch (const RulesFileError& error) {
          EXPECT_EQ(std::string(error.what()),
                    missing.string() + ": cannot be read: No such file or directory");
          throw;
        }
      },
      RulesFileError);
  EXPECT_THROW(
      {
        try {
          readRulesFile(empty.string());
        } catch (const RulesFileError& error) {
          EXPECT_EQ(std::string(error.what()), empty.string() + ":1: Document is empty");
          throw;
        }
      },
      RulesFileError);
}

// Reading a pipe would wait for a writer for ever, and a device such as /dev/zero never ends.
TEST(RulesFile, APipeADeviceOrAnOversizeFileIsRefusedWithoutBeingRead) {
  TemporaryDirectory folder;
  const auto pipe = folder.path() / "pipe.xml";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // The packaged rules, with white space that takes them past 16 MiB.
  const auto oversize = folder.writeFile(
      "oversize.xml", boost::algorithm::replace_first_copy(
                          packagedText(), "<identity", std::string(16 << 20, ' ') + "<identity"));
  const struct {
    const char* name;
    std::string file;
    std::string error;
  } cases[] = {
      {"a pipe", pipe.string(), pipe.string() + ": cannot be read: not a regular file"},
      {"a device", "/dev/zero", "/dev/zero: cannot be read: not a regular file"},
      {"a folder", folder.path().string(),
       folder.path().string() + ": cannot be read: not a regular file"},
      {"over 16 MiB", oversize.string(),
       oversize.string() + ": cannot be read: larger than 16 MiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      readRulesFile(c.file);
      ADD_FAILURE() << "the file was taken";
    } catch (const RulesFileError& error) {
      EXPECT_EQ(std::string(error.what()), c.error);
    }
  }
}

TEST(InstalledRulesFile, SitesBelowThePrefixsConfigurationFolder) {
  const struct {
    const char* name;
    const char* programFolder;
    const char* rulesFile;
  } cases[] = {
      {"Debian package", "/usr/bin", "/etc/veltrane-platform-check/compatibility-rules.xml"},
      {"install under /opt", "/opt/veltrane-platform-check/bin",
       "/opt/veltrane-platform-check/etc/veltrane-platform-check/compatibility-rules.xml"},
      {"unpacked archive", "/home/a/v-3.0.0-Linux/bin",
       "/home/a/v-3.0.0-Linux/etc/veltrane-platform-check/compatibility-rules.xml"},
      {"/usr/local", "/usr/local/bin",
       "/usr/local/etc/veltrane-platform-check/compatibility-rules.xml"},
      {"build folder", "/src/build/bin",
       "/src/build/etc/veltrane-platform-check/compatibility-rules.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(installedRulesFile(c.programFolder), std::filesystem::path(c.rulesFile));
  }
}

}  // namespace
