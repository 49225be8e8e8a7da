// Rvb_Verdict: the verdict of a compatibility response as text, for a run that had no window and
// for reading a customer's saved answer.
#include <QFile>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "gui/client_version.h"
#include "gui/compatibility_response_error.h"
#include "gui/running_program_version.h"
#include "gui/tavlo_compatibility.h"
#include "gui/verdict_text.h"
#include "platform/program_folder.h"
#include "platform/terminal.h"

namespace {

constexpr int kShown = 0;
constexpr int kRefused = 1;
constexpr int kUnreadable = 2;
constexpr char kUsage[] = "usage: Rvb_Verdict [--colour=auto|always|never] FILE\n";
constexpr std::string_view kColourOption = "--colour=";
// The response is judged against the version of the checker that ships beside this program.
#ifdef _WIN32
constexpr char kCheckerFileName[] = "Rvb_Check.exe";
#else
constexpr char kCheckerFileName[] = "Rvb_Check";
#endif
// The checker's file version in this build, for a copy of the program without its checker.
constexpr char kBuiltFileVersion[] = RVB_FILE_VERSION;

enum class ColourChoice { automatic, always, never };

struct CommandLine {
  ColourChoice colour = ColourChoice::automatic;
  std::string file;
};

std::optional<ColourChoice> colourChoice(std::string_view value) {
  if (value == "auto") return ColourChoice::automatic;
  if (value == "always") return ColourChoice::always;
  if (value == "never") return ColourChoice::never;
  return std::nullopt;
}

// The options and the one file; nullopt when the command line is not of that form.
std::optional<CommandLine> readCommandLine(int argc, char* argv[]) {
  CommandLine commandLine;
  bool fileNamed = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with(kColourOption)) {
      const auto choice = colourChoice(argument.substr(kColourOption.size()));
      if (!choice) return std::nullopt;
      commandLine.colour = *choice;
    } else if (argument.starts_with('-') || fileNamed) {
      return std::nullopt;
    } else {
      commandLine.file = argument;
      fileNamed = true;
    }
  }
  if (!fileNamed) return std::nullopt;
  return commandLine;
}

// Colour goes to a terminal only, and not when the user has set NO_COLOR (to anything, the empty
// text included) or the terminal says it is a dumb one; the option overrides both.
bool wantsColour(ColourChoice choice) {
  if (choice != ColourChoice::automatic) return choice == ColourChoice::always;
  const char* terminalType = std::getenv("TERM");
  return platform::standardOutputIsTerminal() && std::getenv("NO_COLOR") == nullptr &&
         (terminalType == nullptr || std::string_view(terminalType) != "dumb");
}

// The client version as the window takes it from the checker's version block; the version this
// program was built with when there is no checker beside it or none that carries a version.
QString checkerVersion() {
  const std::filesystem::path checker = platform::besideTheRunningProgram(kCheckerFileName);
  const QString fileVersion = programFileVersion(checker.wstring());
  return GetTavloReadyVersion(fileVersion.isEmpty() ? QString::fromLatin1(kBuiltFileVersion)
                                                    : fileVersion);
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::optional<CommandLine> commandLine = readCommandLine(argc, argv);
  if (!commandLine) {
    std::cerr << kUsage;
    return kRefused;
  }
  try {
    const TavloCompatibility reader(QFile::decodeName(commandLine->file.c_str()));
    std::cout
        << verdictText(reader, checkerVersion(), wantsColour(commandLine->colour)).toStdString();
  } catch (const CompatibilityResponseError& error) {
    std::cerr << error.what() << '\n';
    return kUnreadable;
  }
  return kShown;
}
