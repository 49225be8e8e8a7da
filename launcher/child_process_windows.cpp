#include "launcher/child_process_windows.h"

#include <utility>

OwnedHandle& OwnedHandle::operator=(OwnedHandle&& other) noexcept {
  if (this != &other) {
    reset();
    handle_ = other.release();
  }
  return *this;
}

HANDLE OwnedHandle::release() { return std::exchange(handle_, nullptr); }

void OwnedHandle::reset() {
  if (*this) CloseHandle(handle_);
  handle_ = nullptr;
}

Pipe makePipe(InheritedEnd inherited) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return {};
  Pipe pipe{OwnedHandle(readEnd), OwnedHandle(writeEnd)};
  const HANDLE kept = inherited == InheritedEnd::read ? writeEnd : readEnd;
  SetHandleInformation(kept, HANDLE_FLAG_INHERIT, 0);
  return pipe;
}

OwnedHandle makeKillOnCloseJob() {
  OwnedHandle job(CreateJobObjectW(nullptr, nullptr));
  if (!job) return job;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits));
  return job;
}

namespace {

// One argument as CommandLineToArgvW and the C runtime read it back: backslashes count only
// before a quote.
std::wstring quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t character : argument) {
    if (character == L'\\') {
      ++backslashes;
      continue;
    }
    text.append(character == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    text += character;
  }
  text.append(backslashes * 2, L'\\');
  return text + L"\"";
}

}  // namespace

std::optional<OwnedHandle> startChild(HANDLE job, const std::filesystem::path& program,
                                      const std::vector<std::wstring>& arguments,
                                      const ChildHandles& handles) {
  std::wstring commandLine = quoted(program.wstring());
  for (const std::wstring& argument : arguments) commandLine += L" " + quoted(argument);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  if (handles.input != nullptr || handles.output != nullptr || handles.error != nullptr) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = handles.input ? handles.input : GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = handles.output ? handles.output : GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = handles.error ? handles.error : GetStdHandle(STD_ERROR_HANDLE);
  }
  PROCESS_INFORMATION started{};
  // Suspended until it is in the job, so that not even its first child escapes it.
  if (!CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                      CREATE_SUSPENDED, nullptr, nullptr, &startup, &started)) {
    return std::nullopt;
  }
  OwnedHandle process(started.hProcess);
  const OwnedHandle thread(started.hThread);
  if (job != nullptr && !AssignProcessToJobObject(job, process.get())) {
    TerminateProcess(process.get(), 1);
    return std::nullopt;
  }
  ResumeThread(thread.get());
  return process;
}

int waitForExit(HANDLE process) {
  WaitForSingleObject(process, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process, &status);
  return static_cast<int>(status);
}

std::wstring wideFromUtf8(const std::string& text) {
  if (text.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string utf8FromWide(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length,
                      nullptr, nullptr);
  return narrow;
}
