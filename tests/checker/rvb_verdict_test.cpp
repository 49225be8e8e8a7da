#include <QString>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/compatibility_response_error.h"
#include "gui/tavlo_compatibility.h"
#include "gui/verdict_text.h"
#include "platform/version_block.h"
#include "tests/support/case_name.h"
#include "tests/support/elf_file.h"
#include "tests/support/run_in_terminal.h"
#include "tests/support/run_program.h"
#include "tests/support/temporary_directory.h"

namespace {

using Environment = std::map<std::string, std::optional<std::string>>;

const std::string kUsage = "usage: Rvb_Verdict [--colour=auto|always|never] FILE\n";
const char kColourEscape = '\x1b';

std::string fixture(const std::string& name) {
  return std::string(RVB_TEST_DATA) + "/responses/" + name;
}

// The text the console verdict must print for `file`, judged against the checker built beside
// it, whose version block the build writes from the project version.
std::string expectedText(const std::string& file, bool colour,
                         const QString& clientVersion = RVB_EXPECTED_CLIENT_VERSION) {
  const TavloCompatibility reader(QString::fromStdString(file));
  return verdictText(reader, clientVersion, colour).toStdString();
}

// What the window's Error box would say for `file`.
std::string readerMessage(const std::string& file) {
  try {
    TavloCompatibility reader(QString::fromStdString(file));
  } catch (const CompatibilityResponseError& error) {
    return error.what();
  }
  ADD_FAILURE() << file << " can be read";
  return {};
}

// No terminal and no user preference unless a case sets one.
const Environment kPlainEnvironment = {{"NO_COLOR", std::nullopt}, {"TERM", "xterm-256color"}};

TEST(RvbVerdict, PrintsTheVerdictOfAGoodFile) {
  const TemporaryDirectory folder;
  for (const char* name : {"mixed.xml", "all_compatible.xml", "upgrade.xml"}) {
    SCOPED_TRACE(name);
    const ProgramResult result =
        runProgram(RVB_VERDICT_PATH, {fixture(name)}, folder.path(), kPlainEnvironment);
    EXPECT_EQ(result.out, expectedText(fixture(name), false));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitStatus, 0);
  }
  // The upgrade answer really is told apart.
  EXPECT_NE(expectedText(fixture("upgrade.xml"), false).find("requires a client upgrade"),
            std::string::npos);
}

TEST(RvbVerdict, FilesThatCannotBeReadGiveTheReadersMessage) {
  const TemporaryDirectory folder;
  const std::string empty = folder.writeFile("response.xml", "").string();
  const std::string cut =
      folder.writeFile("cut.xml", "<TavloReadyReport version=\"3.0\">").string();
  const std::string missing = (folder.path() / "absent.xml").string();
  const std::string directory = folder.path().string();
  struct Case {
    const char* name;
    std::string file;
    const char* prefix;
  };
  const Case cases[] = {
      {"empty file, as a failed submission leaves it", empty,
       "XML format error on load of compatibility response. "},
      {"cut short", cut, "XML format error on load of compatibility response. "},
      {"missing file", missing, "Unable to load compatibility response. "},
      {"a folder", directory, "Unable to load compatibility response. "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult result =
        runProgram(RVB_VERDICT_PATH, {c.file}, folder.path(), kPlainEnvironment);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, readerMessage(c.file) + "\n");
    EXPECT_EQ(result.err.rfind(c.prefix, 0), 0u) << result.err;
    EXPECT_EQ(result.exitStatus, 2);
  }
  EXPECT_EQ(readerMessage(empty),
            "XML format error on load of compatibility response. Premature end of document. "
            "Line 1, position 0.");
}

TEST(RvbVerdict, RefusesAnyOtherCommandLine) {
  const TemporaryDirectory folder;
  const std::string good = fixture("all_compatible.xml");
  const std::vector<std::string> refused[] = {
      {},
      {"--colour=always"},
      {good, good},
      {"--colour=sometimes", good},
      {"--colour=", good},
      {"--colour", "always", good},
      {"--color=always", good},
      {"--colour=ALWAYS", good},
      {"-c", good},
      {"--help"},
      {good, "--verbose"},
  };
  for (const auto& arguments : refused) {
    std::string line;
    for (const auto& argument : arguments) line += argument + " ";
    SCOPED_TRACE(line);
    const ProgramResult result =
        runProgram(RVB_VERDICT_PATH, arguments, folder.path(), kPlainEnvironment);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, kUsage);
    EXPECT_EQ(result.exitStatus, 1);
  }
}

struct ColourCase {
  const char* name;
  bool terminal;
  std::vector<std::string> options;
  Environment environment;
  bool coloured;
};

const ColourCase kColourCases[] = {
    {"terminal", true, {}, {}, true},
    {"terminal, auto named", true, {"--colour=auto"}, {}, true},
    {"terminal without TERM", true, {}, {{"TERM", std::nullopt}}, true},
    {"terminal, NO_COLOR set", true, {}, {{"NO_COLOR", "1"}}, false},
    {"terminal, NO_COLOR empty", true, {}, {{"NO_COLOR", ""}}, false},
    {"terminal, TERM dumb", true, {}, {{"TERM", "dumb"}}, false},
    {"terminal, never", true, {"--colour=never"}, {}, false},
    {"terminal, always despite NO_COLOR", true, {"--colour=always"}, {{"NO_COLOR", ""}}, true},
    {"pipe", false, {}, {}, false},
    {"pipe, always", false, {"--colour=always"}, {}, true},
    {"pipe, always with TERM dumb", false, {"--colour=always"}, {{"TERM", "dumb"}}, true},
    {"pipe, never after always", false, {"--colour=always", "--colour=never"}, {}, false},
};

void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.name; }

class RvbVerdictColour : public testing::TestWithParam<ColourCase> {};

TEST_P(RvbVerdictColour, ColoursOnlyWhenAskedOrOnATerminal) {
  const ColourCase& c = GetParam();
  const TemporaryDirectory folder;
  Environment environment = kPlainEnvironment;
  for (const auto& [name, value] : c.environment) environment[name] = value;
  std::vector<std::string> arguments = c.options;
  arguments.push_back(fixture("mixed.xml"));

  const ProgramResult result =
      c.terminal ? runInTerminal(RVB_VERDICT_PATH, arguments, folder.path(), environment)
                 : runProgram(RVB_VERDICT_PATH, arguments, folder.path(), environment);
  EXPECT_EQ(result.out, expectedText(fixture("mixed.xml"), c.coloured));
  EXPECT_EQ(result.out.find(kColourEscape) != std::string::npos, c.coloured);
  EXPECT_EQ(result.exitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RvbVerdictColour, testing::ValuesIn(kColourCases), CaseName());

// A checker whose embedded version block gives `fileVersion` as its file version.
std::string checkerOfVersion(const std::string& fileVersion) {
  platform::VersionBlockContents contents;
  contents.fixedInfo = platform::fixedFileInfo(2, 5, 0, 0);
  contents.strings = {{"FileVersion", fileVersion}};
  contents.translations = std::vector<std::uint32_t>{0x04B00409};
  return elfFileWithSection(".rvb_version", platform::buildVersionBlock(contents));
}

// The client version is the checker's, read from the checker file beside the program file (so a
// link to the program elsewhere still finds it). With no checker there, or none that carries a
// version, it is the version the program was built with, in the checker's form.
TEST(RvbVerdict, JudgesTheResponseByTheCheckerBesideItElseByItsOwnVersion) {
  enum class Placement { linkedToTheBuild, copied, linkedToACopy };
  struct Case {
    const char* name;
    Placement placement;
    std::optional<std::string> checker;  // the file beside the copy; nullopt: none
    QString clientVersion;
    bool upgrade;
  };
  const QString built = RVB_EXPECTED_CLIENT_VERSION;
  const Case cases[] = {
      {"linked, the build's checker beside the program", Placement::linkedToTheBuild, std::nullopt,
       built, false},
      {"copied alone", Placement::copied, std::nullopt, built, false},
      {"linked to a copy alone", Placement::linkedToACopy, std::nullopt, built, false},
      {"copied beside a checker without a version block", Placement::copied,
       "#!/bin/sh\necho not an image\n", built, false},
      {"copied beside a checker whose block has no file version", Placement::copied,
       checkerOfVersion(""), built, false},
      {"copied beside a checker of an older major version", Placement::copied,
       checkerOfVersion("2, 5, 0, 0"), "2. 5. 0. 0", true},
  };
  // mixed.xml comes from a server of the build's own major version.
  const std::string response = fixture("mixed.xml");
  const std::string upgradeText = expectedText(fixture("upgrade.xml"), false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TemporaryDirectory folder;
    const std::filesystem::path copy = std::filesystem::path(folder.path().string()) / "copy";
    const std::filesystem::path link = std::filesystem::path(folder.path().string()) / "link";
    std::filesystem::create_directories(copy);
    std::filesystem::create_directories(link);
    std::filesystem::path program = link / "Rvb_Verdict";
    if (c.placement == Placement::linkedToTheBuild) {
      std::filesystem::create_symlink(RVB_VERDICT_PATH, program);
    } else {
      std::filesystem::copy_file(RVB_VERDICT_PATH, copy / "Rvb_Verdict");
      if (c.checker) folder.writeFile("copy/Rvb_Check", *c.checker);
      if (c.placement == Placement::copied) {
        program = copy / "Rvb_Verdict";
      } else {
        std::filesystem::create_symlink(copy / "Rvb_Verdict", program);
      }
    }

    const ProgramResult result =
        runProgram(program.string(), {response}, folder.path(), kPlainEnvironment);

    EXPECT_EQ(result.out, expectedText(response, false, c.clientVersion));
    EXPECT_EQ(result.out == upgradeText, c.upgrade) << result.out;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitStatus, 0);
  }
}

}  // namespace
