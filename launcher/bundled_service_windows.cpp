#include "launcher/bundled_service_windows.h"

#include <chrono>
#include <regex>
#include <thread>

namespace {

constexpr auto kListeningTimeLimit = std::chrono::seconds(10);
constexpr DWORD kStopMilliseconds = 5000;

// The service's first line, read as it comes within the time limit; empty when none came.
std::string firstLine(HANDLE output, HANDLE process) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + kListeningTimeLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(output, nullptr, 0, nullptr, &waiting, nullptr)) break;
    if (waiting == 0) {
      if (WaitForSingleObject(process, 20) == WAIT_OBJECT_0) break;
      continue;
    }
    char character = 0;
    DWORD read = 0;
    while (waiting-- > 0 && ReadFile(output, &character, 1, &read, nullptr) && read == 1) {
      if (character == '\n') return line;
      if (character != '\r') line += character;
    }
  }
  return line;
}

}  // namespace

BundledService::BundledService(HANDLE job, const std::filesystem::path& program) {
  if (!std::filesystem::exists(program)) {
    why_ = "it is not installed at " + program.string();
    return;
  }
  Pipe input = makePipe(InheritedEnd::read);
  Pipe output = makePipe(InheritedEnd::write);
  auto process = startChild(
      job, program, {L"--address", L"127.0.0.1", L"--port", L"0", L"--stop-when-input-closes"},
      {input.readEnd.get(), output.writeEnd.get(), output.writeEnd.get()});
  if (!process) {
    why_ = "it could not be started from " + program.string();
    return;
  }
  process_ = std::move(*process);
  input_ = std::move(input.writeEnd);
  output.writeEnd.reset();
  const std::string line = firstLine(output.readEnd.get(), process_.get());
  static const std::regex kListening(R"(^Listening on (127\.0\.0\.1:[0-9]+) .*)");
  std::smatch match;
  if (!std::regex_match(line, match, kListening)) {
    why_ = line.empty() ? "it did not say where it listens within 10 seconds" : line;
    stop();
    return;
  }
  address_ = match[1];
  // What it logs after is not needed, but must be read, or the full pipe would stop it.
  std::thread([output = std::move(output.readEnd)] {
    char dropped[512];
    DWORD read = 0;
    while (ReadFile(output.get(), dropped, sizeof(dropped), &read, nullptr) && read > 0) {
    }
  }).detach();
}

BundledService::~BundledService() { stop(); }

void BundledService::stop() {
  if (!process_) return;
  input_.reset();
  if (WaitForSingleObject(process_.get(), kStopMilliseconds) != WAIT_OBJECT_0) {
    TerminateProcess(process_.get(), 1);
  }
  process_.reset();
}
