// veltrane-platform-check.exe: runs the Veltrane Platform Check in the folder it is called from,
// with the id files installed beside the checker, or with --new-folder in a new folder under
// %LOCALAPPDATA%\Veltrane Platform Check (the Start-menu shortcut starts it so). Unless the
// command line names a server, the run is judged by the bundled compatibility service, started
// on a free loopback port for this run alone. A console run ends with the verdict as text. Every
// other argument goes to the checker unchanged.
#include <windows.h>

#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "launcher/bundled_service_windows.h"
#include "launcher/child_process_windows.h"
#include "launcher/launcher_command_line.h"
#include "launcher/run_folder_windows.h"
#include "launcher/run_log_windows.h"
#include "platform/program_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr char kLauncher[] = "veltrane-platform-check";
constexpr wchar_t kTitle[] = L"Veltrane Platform Check";
constexpr std::size_t kLinesShown = 5;

// The run's children, so that a console interrupt ends them with the launcher.
HANDLE runJob = nullptr;

BOOL WINAPI endRun(DWORD) {
  if (runJob != nullptr) TerminateJobObject(runJob, 1);
  ExitProcess(130);
}

void showBox(const std::string& text, UINT icon) {
  MessageBoxW(nullptr, wideFromUtf8(text).c_str(), kTitle, MB_OK | icon);
}

std::string capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
  return text;
}

std::string nativeText(const fs::path& path) { return utf8FromWide(path.wstring()); }

fs::file_time_type changedAt(const fs::path& file) {
  std::error_code missing;
  return fs::last_write_time(file, missing);
}

// Runs a program of the installation with the launcher's console; its exit status, or 2 when it
// cannot be started.
int runAndWait(HANDLE job, const fs::path& program, const std::vector<std::wstring>& arguments,
               const ChildHandles& handles = {}) {
  const auto process = startChild(job, program, arguments, handles);
  if (!process) {
    std::cerr << kLauncher << ": cannot start " << nativeText(program) << std::endl;
    return 2;
  }
  return waitForExit(process->get());
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
  std::vector<std::string> arguments;
  for (int at = 1; at < argc; ++at) arguments.push_back(utf8FromWide(argv[at]));
  const LauncherCommandLine line = readLauncherCommandLine(arguments);

  const fs::path programFolder = platform::runningProgramFolder();
  const fs::path checker = programFolder / "Rvb_Check.exe";
  const fs::path verdict = programFolder / "Rvb_Verdict.exe";
  if (!fs::exists(checker)) {
    std::cerr << kLauncher << ": no checker at " << nativeText(checker) << std::endl;
    return 2;
  }

  OwnedHandle job = makeKillOnCloseJob();
  runJob = job.get();
  SetConsoleCtrlHandler(endRun, TRUE);

  // A saved answer on the console is shown as text; nothing is inspected or contacted. The
  // checker itself answers a command line that asks for more.
  if (line.console && line.input && !line.help && !line.load) {
    const std::string answer = line.savedAnswer.empty() ? "response.xml" : line.savedAnswer;
    return runAndWait(job.get(), verdict, {wideFromUtf8(answer)});
  }

  std::vector<std::wstring> checkerArguments;
  if (!line.namesPciFile)
    checkerArguments.insert(checkerArguments.end(),
                            {L"-x", (programFolder / "pciids.xml").wstring()});
  if (!line.namesUsbFile)
    checkerArguments.insert(checkerArguments.end(),
                            {L"-u", (programFolder / "usbids.xml").wstring()});

  std::optional<fs::path> runs;
  std::unique_ptr<RunLog> log;
  if (line.newFolder) {
    runs = runsFolder();
    const std::optional<fs::path> folder = runs ? newRunFolder(*runs) : std::nullopt;
    std::error_code failed;
    if (folder) fs::current_path(*folder, failed);
    if (!folder || failed) {
      std::cerr << kLauncher << ": no folder for this run under "
                << (runs ? nativeText(*runs) : "the local application data folder") << std::endl;
      return 2;
    }
    // The user's own salesforce record, kept in the runs folder, goes with every Start-menu run.
    if (fs::exists(*runs / "sfdc.xml")) {
      fs::copy_file(*runs / "sfdc.xml", "sfdc.xml", failed);
      if (failed) return 2;
    }
    log = std::make_unique<RunLog>(*folder / "run.log");
  }
  const auto tell = [&](const std::string& text) {
    const std::string said = std::string(kLauncher) + ": " + text;
    if (log) {
      log->say(said);
    } else {
      std::cerr << said << std::endl;
    }
  };
  // Something that needs no answer: a line on the console, a box over the desktop.
  const auto notify = [&](const std::string& text) {
    if (line.console) {
      tell(text);
    } else {
      showBox(capitalised(text), MB_ICONINFORMATION);
    }
  };

  std::optional<BundledService> service;
  if (!line.namesServer && !line.input && !line.help) {
    service.emplace(job.get(), programFolder / "veltrane-compatibility-server.exe");
    if (service->started()) {
      checkerArguments.push_back(wideFromUtf8("--url=" + service->address()));
    } else {
      tell("the bundled compatibility service could not start (" + service->why() +
           "); the run goes to the default server instead.");
    }
  }
  const bool bundled = service && service->started();

  // With the bundled rules a run needs no record of the user's own: the sample stands in.
  const fs::path sample = programFolder / "sfdc.xml";
  if (bundled && !line.namesSalesforceFile && !fs::exists("sfdc.xml")) {
    checkerArguments.insert(checkerArguments.end(), {L"-s", sample.wstring()});
    const fs::path keepAs = runs ? *runs / "sfdc.xml" : fs::current_path() / "sfdc.xml";
    notify("there is no sfdc.xml here, so this run uses the sample record " + nativeText(sample) +
           "; to check with your own record, keep it as " + nativeText(keepAs) + ".");
  }

  for (const std::string& argument : line.checkerArguments) {
    checkerArguments.push_back(wideFromUtf8(argument));
  }
  const fs::file_time_type answerBefore = changedAt("response.xml");
  const int status =
      runAndWait(job.get(), checker, checkerArguments, log ? log->childHandles() : ChildHandles{});
  // The service holds copies of the log's ends too: the log is complete once it has ended.
  if (service) service->stop();
  if (log) {
    log->closeChildEnds();
    log->finish();
  }

  if (status == 1 && !line.namesSalesforceFile && !fs::exists("sfdc.xml")) {
    tell("there is no sfdc.xml in " + nativeText(fs::current_path()) + ".");
    tell("a sample salesforce file is " + nativeText(sample) +
         "; copy it or your own record there, or name one with -s.");
    if (runs) {
      tell("for runs from the Start menu, keep your record as " + nativeText(*runs / "sfdc.xml") +
           ".");
    }
  }

  // The verdict this run stored, for a run that showed no window.
  std::error_code unreadable;
  if (line.console && status == 0 && fs::file_size("response.xml", unreadable) > 0 && !unreadable &&
      changedAt("response.xml") != answerBefore) {
    std::cout << std::endl;
    runAndWait(job.get(), verdict, {L"response.xml"});
  }

  // A Start-menu run that ended before any window could open must not vanish without a word.
  if (log && !line.console) {
    std::string advice;
    const std::string lastLines = log->lastLines(kLinesShown);
    if (status == 1 && !fs::exists("sfdc.xml")) {
      advice = "Keep your salesforce record as " + nativeText(*runs / "sfdc.xml") +
               ", or take the server out of the shortcut to use the bundled rules.";
    } else if (status == 1) {
      advice = "Check the options of the shortcut; the program's README lists them.";
    } else if (status != 0) {
      advice = "The check stopped unexpectedly (exit status " + std::to_string(status) +
               "); please send " + nativeText(fs::current_path() / "run.log") + " to support.";
    } else if (log->lastLines(std::numeric_limits<std::size_t>::max())
                   .find("\nUnable to create IdResolver") != std::string::npos) {
      advice = "The id files installed with the program cannot be read; reinstall the program.";
    }
    if (!advice.empty()) showBox(lastLines + "\n\n" + advice, MB_ICONWARNING);
  }
  return status;
}
