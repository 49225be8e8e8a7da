/*
 * Runs the built checker as a separate process and compares its standard output, standard error
 * and exit status with exact expected values. The cases cover help, refused options and the file
 * checks, and together they fix the order of the checks: option parsing, then help, then the
 * salesforce file, then the conflict between -i and -l. Each case gets its own temporary working
 * folder holding just the files it names. The expected texts are put together from the shared help
 * text and a few message constants.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/checker/help_text.h"
#include "tests/support/case_name.h"
#include "tests/support/run_program.h"
#include "tests/support/temporary_directory.h"

namespace {

const std::string kTitle = "Veltrane Platform Check : ";
const std::string kSalesforceMissing =
    kTitle + "command line option -s message [salesforce xml file does not exist.]\n";
// Console mode prints this bare, without title or newline. Window mode puts the title before it
// and a newline after it.
const std::string kBothSources = "Use only -l or -i option, both are not allowed.";
const std::string kResponseMissing =
    kTitle + "command line option -i message [response xml file does not exist.]\n";
// Unlike the -s and -i messages, this one has a colon after "message", and the comparison is byte
// for byte.
const std::string kReportMissing =
    kTitle + "command line option -l message: [result xml file does not exist.]\n";
const std::string kQuitting = "Unable to create IdResolver.  Quitting! ";

std::string help() { return expectedHelpText(RVB_DEFAULT_SERVER_HOST) + "\n"; }

// A refused option brings the full help with it, but on standard error and with status 1, whereas
// -h prints the help on standard output with status 0. The inner message is the option library's
// own wording, so a change there shows up in these cases.
std::string refusal(const std::string& libraryMessage) {
  return "Invalid command line option passed!\n  " + libraryMessage + "\n\n\n" + help();
}

struct Case {
  const char* name;
  // Missing files matter as much as present ones. With results.xml but no result.xml, a bare -l
  // must fail, because its implicit value is ./result.xml.
  std::vector<std::string> filesPresent;
  std::vector<std::string> arguments;
  std::string out;
  std::string err;
  // Status 1 goes with command lines that are refused. The cases that get as far as the id files
  // end with 0 although the run quits there.
  int exitStatus;
};

// Every way the command line can stop the run; the window mode has no display here, so
// information messages and refusals all land on standard error.
const Case kCases[] = {
    {"help", {"sfdc.xml"}, {"-h"}, help(), "", 0},
    {"help wins over refused combinations", {}, {"-h", "-l", "-i"}, help(), "", 0},
    {"help with console and url", {}, {"--console", "--help", "-r", "x"}, help(), "", 0},
    {"unknown option beats help",
     {},
     {"-h", "--bogus"},
     "",
     refusal("unrecognised option '--bogus'"),
     1},
    {"ambiguous prefix",
     {"sfdc.xml"},
     {"--u", "host"},
     "",
     refusal("option '--u' is ambiguous and matches '--url', and '--usb-xml'"),
     1},
    {"missing value",
     {"sfdc.xml"},
     {"-x"},
     "",
     refusal("the required argument for option '--pci-xml' is missing"),
     1},
    {"value given to a switch",
     {"sfdc.xml"},
     {"--help=yes"},
     "",
     refusal("option '--help' does not take any arguments"),
     1},
    {"switch twice",
     {"sfdc.xml"},
     {"-c", "--console"},
     "",
     refusal("option '--console' cannot be specified more than once"),
     1},
    {"no salesforce file, no arguments", {}, {}, "", kSalesforceMissing, 1},
    {"salesforce file checked before both sources",
     {"response.xml", "result.xml"},
     {"-i", "-l"},
     "",
     kSalesforceMissing,
     1},
    {"named salesforce file missing", {"sfdc.xml"}, {"-s", "other.xml"}, "", kSalesforceMissing, 1},
    {"both sources, window mode",
     {"sfdc.xml", "response.xml", "result.xml"},
     {"-i", "-l"},
     "",
     kTitle + kBothSources + "\n",
     1},
    {"both sources, console mode",
     {"sfdc.xml", "response.xml", "result.xml"},
     {"-l", "-i", "-c"},
     "",
     kBothSources,
     1},
    {"response file missing", {"sfdc.xml"}, {"-i"}, "", kResponseMissing, 1},
    {"response file missing in console mode",
     {"sfdc.xml"},
     {"-c", "--input=gone.xml"},
     "",
     kResponseMissing,
     1},
    {"implicit report file is result.xml",
     {"sfdc.xml", "results.xml"},
     {"-l"},
     "",
     kReportMissing,
     1},
    {"report named in the next word",
     {"sfdc.xml", "result.xml"},
     {"-l", "./results.xml"},
     "",
     kReportMissing,
     1},
    // These pass every check and stop only at the id files, which this folder lacks.
    {"folder as the report passes the checks",
     {"sfdc.xml", "saved/keep"},
     {"-c", "-l", "saved"},
     "",
     kQuitting + "File ./pciids.xml doesn't exist\n",
     0},
    {"unique prefix names the pci file",
     {"sfdc.xml"},
     {"-c", "--pci", "ids.xml"},
     "",
     kQuitting + "File ids.xml doesn't exist\n",
     0},
};

class RvbCheckCommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(RvbCheckCommandLine, PrintsAndExitsExactly) {
  const Case& c = GetParam();
  TemporaryDirectory workingFolder;
  // These checks ask only whether a path exists, so the same small content serves for every name.
  // A name such as saved/keep also creates the folder saved.
  for (const auto& file : c.filesPresent) workingFolder.writeFile(file, "<x/>\n");

  // The display variables are left without values so that the outcome does not depend on the
  // desktop the tests run under.
  const ProgramResult result = runProgram(RVB_CHECK_PATH, c.arguments, workingFolder.path(),
                                          {{"DISPLAY", std::nullopt},
                                           {"WAYLAND_DISPLAY", std::nullopt},
                                           {"QT_QPA_PLATFORM", std::nullopt}});

  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(result.exitStatus, c.exitStatus);
}

INSTANTIATE_TEST_SUITE_P(Cases, RvbCheckCommandLine, ::testing::ValuesIn(kCases), CaseName());

}  // namespace
