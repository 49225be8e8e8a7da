// Rvb_Notice [--warning] TITLE TEXT: one message box through the window library, for the
// launcher, which has no window of its own to say why a run stopped before the checker's window
// could open. Where no window can be shown the message goes to standard error, as the checker's
// own information messages do.
// Rvb_Notice --can-show: only whether a box could be shown, by the checker's own test before its
// window, for the launcher to know beforehand whether the checker will fall back to the console.
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "checker/window_library.h"
#include "platform/dynamic_library.h"
#include "platform/information_message.h"

namespace {

constexpr int kShown = 0;
constexpr int kBadCommandLine = 1;
constexpr int kNoWindow = 3;
constexpr std::string_view kWarningSwitch = "--warning";
constexpr std::string_view kCanShowSwitch = "--can-show";
constexpr const char* kUsage =
    "usage: Rvb_Notice [--warning] TITLE TEXT\n"
    "       Rvb_Notice --can-show\n";

struct Request {
  bool onlyAsk = false;
  bool warning = false;
  std::string title;
  std::string text;
};

// Nullopt unless the arguments are the question alone, or TITLE TEXT after the switch or not. A
// title that looks like a switch is a misspelt one, not a title.
std::optional<Request> readCommandLine(std::span<char* const> arguments) {
  Request request;
  if (arguments.size() == 1 && arguments.front() == kCanShowSwitch) {
    request.onlyAsk = true;
    return request;
  }
  if (!arguments.empty() && arguments.front() == kWarningSwitch) {
    request.warning = true;
    arguments = arguments.subspan(1);
  }
  if (arguments.size() != 2 || std::string_view(arguments[0]).starts_with("--")) {
    return std::nullopt;
  }
  request.title = arguments[0];
  request.text = arguments[1];
  return request;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::optional<Request> request =
      readCommandLine(std::span<char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
  if (!request) {
    std::cerr << kUsage;
    return kBadCommandLine;
  }
  // The same test as the checker's before its window: a display that would not take the window
  // leaves the library unloaded, instead of ending the process or keeping it waiting.
  const auto library = platform::DynamicLibrary::loadWindowLibrary(kWindowLibraryName);
  if (request->onlyAsk) return library ? kShown : kNoWindow;
  const char* exportName = request->warning ? "ShowWarningMessage" : "ShowInformationMessage";
  auto* showMessage = library ? exportOf<ShowMessageFunction>(*library, exportName) : nullptr;
  if (showMessage == nullptr) {
    platform::showInformationMessage(request->title, request->text);
    return kNoWindow;
  }
  showMessage(request->title, request->text);
  return kShown;
}
