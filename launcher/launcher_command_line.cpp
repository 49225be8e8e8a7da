#include "launcher/launcher_command_line.h"

#include <string_view>

namespace {

// The long options whose value is required, then those whose value is optional.
constexpr std::string_view kValueOptions[] = {"pci-xml", "usb-xml", "saleforce-id", "url"};
constexpr std::string_view kSwitchOptions[] = {"console", "help", "input", "load"};

void note(LauncherCommandLine& line, std::string_view option, const std::string& value = {}) {
  if (option == "pci-xml" || option == "x") line.namesPciFile = true;
  if (option == "usb-xml" || option == "u") line.namesUsbFile = true;
  if (option == "saleforce-id" || option == "s") line.namesSalesforceFile = true;
  if (option == "url" || option == "r") line.namesServer = true;
  if (option == "console" || option == "c") line.console = true;
  if (option == "help" || option == "h") line.help = true;
  if (option == "load" || option == "l") line.load = true;
  if (option == "input" || option == "i") {
    line.input = true;
    line.savedAnswer = value;
  }
}

}  // namespace

LauncherCommandLine readLauncherCommandLine(const std::vector<std::string>& arguments) {
  LauncherCommandLine line;
  bool valueFollows = false;
  bool optionsEnded = false;
  bool answerFollows = false;
  for (const std::string& argument : arguments) {
    if (valueFollows || optionsEnded) {
      valueFollows = false;
      line.checkerArguments.push_back(argument);
      continue;
    }
    if (answerFollows && !argument.starts_with('-')) line.savedAnswer = argument;
    answerFollows = false;
    if (argument == "--new-folder") {
      line.newFolder = true;
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
    } else if (argument.starts_with("--")) {
      const std::size_t equals = argument.find('=');
      const std::string name =
          argument.substr(2, equals == std::string::npos ? equals : equals - 2);
      const std::string value = equals == std::string::npos ? "" : argument.substr(equals + 1);
      for (const std::string_view option : kValueOptions) {
        if (name.empty() || !option.starts_with(name)) continue;
        note(line, option);
        if (equals == std::string::npos) valueFollows = true;
      }
      for (const std::string_view option : kSwitchOptions) {
        if (!name.empty() && option.starts_with(name)) note(line, option, value);
      }
      if (line.input && line.savedAnswer.empty()) answerFollows = true;
    } else if (argument.size() > 1 && argument.starts_with('-')) {
      for (std::size_t at = 1; at < argument.size(); ++at) {
        const std::string letter(1, argument[at]);
        const std::string rest = argument.substr(at + 1);
        if (letter == "c" || letter == "h") {
          note(line, letter);
          continue;
        }
        if (letter == "x" || letter == "u" || letter == "s" || letter == "r") {
          note(line, letter);
          if (rest.empty()) valueFollows = true;
        } else if (letter == "i") {
          note(line, letter, rest);
          if (rest.empty()) answerFollows = true;
        } else if (letter == "l") {
          note(line, letter);
        }
        break;
      }
    }
    line.checkerArguments.push_back(argument);
  }
  return line;
}
