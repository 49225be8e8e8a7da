/*
 * Runs the built checker with missing, malformed or swapped id files and expects one line on
 * standard error, nothing on standard output and status 0. Each case writes its own id files
 * beside an sfdc.xml that lets the command line pass. The pci file is handled before the usb file,
 * so a case about the usb file needs a good pci file first. A separate test covers a path that the
 * file system itself rejects.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "tests/support/run_program.h"
#include "tests/support/temporary_directory.h"

namespace {

const std::string kQuitting = "Unable to create IdResolver.  Quitting! ";
// An element name that starts with a digit is not well-formed XML, so a stricter parser would
// refuse even these good files.
const std::string kGoodPci = "<PciIds><8086 name=\"Intel Corporation\"/></PciIds>\n";
const std::string kGoodUsb = "<UsbIds><046d name=\"Logitech, Inc.\"/></UsbIds>\n";
const std::string kUnclosed = "<PciIds>\n<8086 name=\"Intel\"\n</PciIds>\n";

struct File {
  std::string name;
  std::string content;
};

struct Case {
  const char* name;
  std::vector<File> files;  // sfdc.xml is always there
  std::vector<std::string> arguments;
  // The whole of standard error. Output and exit status have no field because they are the same in
  // each case.
  std::string err;
};

// Every way the id files can stop a run, in console and window mode alike.
const Case kCases[] = {
    {"no pci file",
     {{"usbids.xml", kGoodUsb}},
     {"-c"},
     kQuitting + "File ./pciids.xml doesn't exist\n"},
    {"no pci file, window mode",
     {{"usbids.xml", kGoodUsb}},
     {},
     kQuitting + "File ./pciids.xml doesn't exist\n"},
    {"malformed pci file",
     {{"pciids.xml", kUnclosed}, {"usbids.xml", kGoodUsb}},
     {"-c"},
     kQuitting + "Parse error reading ./pciids.xml ./pciids.xml(3): expected >\n"},
    {"pci failure reported before the usb file is read",
     {{"pciids.xml", kUnclosed}, {"usbids.xml", kUnclosed}},
     {"-c"},
     kQuitting + "Parse error reading ./pciids.xml ./pciids.xml(3): expected >\n"},
    {"no usb file",
     {{"pciids.xml", kGoodPci}},
     {"-c"},
     kQuitting + "File ./usbids.xml doesn't exist\n"},
    {"malformed usb file",
     {{"pciids.xml", kGoodPci}, {"usbids.xml", "<UsbIds>"}},
     {"-c"},
     kQuitting + "Parse error reading ./usbids.xml ./usbids.xml(1): unexpected end of data\n"},
    {"usb file named as the pci file",
     {{"pciids.xml", kGoodPci}, {"usbids.xml", kGoodUsb}},
     {"-c", "-x", "usbids.xml"},
     kQuitting + "Invalid Xml File given - root element not found PciIds\n"},
    {"pci file named as the usb file",
     {{"pciids.xml", kGoodPci}},
     {"-c", "--usb-xml=pciids.xml"},
     kQuitting + "Invalid Xml File given - root element not found UsbIds\n"},
    {"named file missing",
     {{"pciids.xml", kGoodPci}},
     {"-c", "-x", "ids/pci.xml"},
     kQuitting + "File ids/pci.xml doesn't exist\n"},
    {"empty path", {}, {"-c", "-x", ""}, kQuitting + "Empty file Path given to IdResolver\n"},
};

class RvbCheckIdFiles : public ::testing::TestWithParam<Case> {};

TEST_P(RvbCheckIdFiles, QuitsWithTheResolverMessage) {
  const Case& c = GetParam();
  TemporaryDirectory workingFolder;
  // Without this file the run would stop at the command line check with status 1 and not reach the
  // id files.
  workingFolder.writeFile("sfdc.xml", "<x/>\n");
  for (const File& file : c.files) workingFolder.writeFile(file.name, file.content);

  const ProgramResult result = runProgram(RVB_CHECK_PATH, c.arguments, workingFolder.path(),
                                          {{"DISPLAY", std::nullopt},
                                           {"WAYLAND_DISPLAY", std::nullopt},
                                           {"QT_QPA_PLATFORM", std::nullopt}});

  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(result.exitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RvbCheckIdFiles, ::testing::ValuesIn(kCases), CaseName());

// A path the file system cannot test ends the run with the same line, not in a crash.
TEST(RvbCheckIdFilesUntestablePath, QuitsWithTheFileSystemMessage) {
  TemporaryDirectory workingFolder;
  workingFolder.writeFile("sfdc.xml", "<x/>\n");
  const ProgramResult result =
      runProgram(RVB_CHECK_PATH, {"-c", "-x", std::string(300, 'x')}, workingFolder.path());
  EXPECT_EQ(result.out, "");
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(result.err.rfind(kQuitting, 0), 0u) << result.err;
  // Only the system's error text is looked for, as the words around it come from the file system
  // library.
  EXPECT_NE(result.err.find("File name too long"), std::string::npos) << result.err;
  EXPECT_EQ(result.exitStatus, 0);
}

}  // namespace
