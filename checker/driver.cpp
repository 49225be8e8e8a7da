#include "checker/driver.h"

#include <iostream>
#include <optional>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include "checker/window_library.h"
#include "platform/console_window.h"
#include "platform/dynamic_library.h"
#include "platform/information_message.h"
#include "platform/wmi/com.h"

namespace {

void installConsolePrinter(boost::shared_ptr<StatusCallback>& statusCallback) {
  statusCallback = boost::make_shared<StatusCallback>(
      [](const std::string& text) { printStatusLine(std::cout, text); });
}

void runOnConsole(const AssessmentFunction& assess,
                  boost::shared_ptr<StatusCallback>& statusCallback) {
  installConsolePrinter(statusCallback);
  assess();
}

void runInWindow(const platform::DynamicLibrary& library, AssessmentFunction& assess,
                 const RunConfiguration& configuration,
                 boost::shared_ptr<StatusCallback>& statusCallback,
                 boost::shared_ptr<ProgressCallback>& progressCallback) {
  auto* showUiWindow = exportOf<ShowUiWindowFunction>(library, "ShowUiWindow");
  auto* setStatusLabel = exportOf<SetStatusLabelFunction>(library, "SetStatusLabel");
  auto* setStatusProgressBar =
      exportOf<SetStatusProgressBarFunction>(library, "SetStatusProgressBar");
  if (showUiWindow == nullptr) {
    std::cout << "Unable to run User Interface." << std::endl;
    runOnConsole(assess, statusCallback);
    return;
  }
  if (setStatusLabel != nullptr) {
    statusCallback = boost::make_shared<StatusCallback>(setStatusLabel);
  }
  if (setStatusProgressBar != nullptr) {
    // The window counts the calls itself; only the total is handed over.
    progressCallback = boost::make_shared<ProgressCallback>(
        [setStatusProgressBar](const std::int32_t& total, const std::int32_t&,
                               const std::int32_t&) { setStatusProgressBar(total); });
  }
  // The run's information messages (an unreachable server) appear over the window, before
  // what the window then shows of the missing answer. A library without the export leaves them
  // on the console.
  std::optional<platform::ScopedInformationMessageBox> messagesOverTheWindow;
  if (auto* showMessage = exportOf<ShowMessageFunction>(library, "ShowInformationMessage")) {
    messagesOverTheWindow.emplace(showMessage);
  }
  platform::hideConsoleWindow();
  showUiWindow(assess, configuration.input);
  platform::showConsoleWindow();
}

std::string completePath(const boost::filesystem::path& reportPath) {
  if (reportPath.empty()) return {};
  boost::filesystem::path complete = boost::filesystem::absolute(reportPath).lexically_normal();
  // The normal form keeps a trailing separator or "." (a folder given with -l) as a "." of
  // its own; the folder's complete path ends with its name.
  if (complete.filename_is_dot()) complete = complete.parent_path();
  // The normal form may mix separators on Windows ("C:/folder\\results.xml").
  return complete.make_preferred().string();
}

}  // namespace

void printStatusLine(std::ostream& out, const std::string& text) { out << text << std::endl; }

int runChecker(int argc, const char* const argv[], const RunPreparation& prepare,
               const std::string& windowLibraryName) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  const CommandLineOutcome commandLine = checkCommandLine(argc, argv);
  if (!commandLine.configuration) return commandLine.exitStatus;
  const RunConfiguration& configuration = *commandLine.configuration;

  boost::filesystem::path reportPath;
  boost::shared_ptr<StatusCallback> statusCallback;
  boost::shared_ptr<ProgressCallback> progressCallback;

  PreparationOutcome prepared =
      prepare(configuration, RunHandles{reportPath, statusCallback, progressCallback});
  if (const int* exitStatus = std::get_if<int>(&prepared)) return *exitStatus;
  bool assessed = false;
  AssessmentFunction assess = [&assessed, &prepared] {
    assessed = true;
    std::get<AssessmentFunction>(prepared)();
  };

  if (configuration.console) {
    runOnConsole(assess, statusCallback);
  } else if (auto library = platform::DynamicLibrary::loadWindowLibrary(windowLibraryName)) {
    runInWindow(*library, assess, configuration, statusCallback, progressCallback);
  } else {
    std::cout << "Unable to load User interface.  Using console instead" << std::endl;
    runOnConsole(assess, statusCallback);
  }

  // An assessment that left no report path wrote no report, and there is none to point to. A
  // run that showed a saved answer never assessed and keeps its line.
  if (!assessed || !reportPath.empty()) {
    std::cout << "Xml result saved to " << completePath(reportPath) << std::endl;
  }
  CoUninitialize();
  return 0;
}
