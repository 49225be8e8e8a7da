#include <QString>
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
#include "tests/support/case_name.h"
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

// The client version is the checker's, read from the checker file beside the program file (so a
// link to the program elsewhere still finds it); the program carries no version of its own.
TEST(RvbVerdict, JudgesTheResponseByTheCheckerBesideIt) {
  const TemporaryDirectory folder;
  const std::filesystem::path linked = std::filesystem::path(folder.path().string()) / "linked";
  const std::filesystem::path alone = std::filesystem::path(folder.path().string()) / "alone";
  std::filesystem::create_directories(linked);
  std::filesystem::create_directories(alone);
  std::filesystem::create_symlink(RVB_VERDICT_PATH, linked / "Rvb_Verdict");
  std::filesystem::copy_file(RVB_VERDICT_PATH, alone / "Rvb_Verdict");
  // mixed.xml comes from a server of the checker's own major version.
  const std::string response = fixture("mixed.xml");

  const ProgramResult throughLink =
      runProgram((linked / "Rvb_Verdict").string(), {response}, folder.path(), kPlainEnvironment);
  EXPECT_EQ(throughLink.out, expectedText(response, false));
  EXPECT_EQ(throughLink.exitStatus, 0);

  // Without a checker there is no client version, and any server version is newer.
  const ProgramResult withoutChecker =
      runProgram((alone / "Rvb_Verdict").string(), {response}, folder.path(), kPlainEnvironment);
  EXPECT_EQ(withoutChecker.out, expectedText(response, false, ""));
  EXPECT_NE(withoutChecker.out, throughLink.out);
  EXPECT_EQ(withoutChecker.exitStatus, 0);
}

}  // namespace
