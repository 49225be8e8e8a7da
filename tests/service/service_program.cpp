#include "tests/service/service_program.h"

#include <atomic>
#include <regex>
#include <thread>

#include <boost/filesystem/fstream.hpp>

namespace {

using namespace std::chrono_literals;

std::string contentOf(const boost::filesystem::path& file) {
  boost::filesystem::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each program of a test writes files of its own, so that a second one started in the same folder
// is never read in the first one's words.
boost::filesystem::path logFile(const boost::filesystem::path& folder, const char* extension) {
  static std::atomic<int> started{0};
  return folder / ("service-" + std::to_string(started++) + extension);
}

std::vector<std::string> withFreePort(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"--port", "0"});
  return arguments;
}

}  // namespace

ServiceProgram::ServiceProgram(const std::vector<std::string>& arguments,
                               const boost::filesystem::path& logFolder,
                               std::optional<unsigned> descriptorLimit)
    : outputFile_(logFile(logFolder, ".out")),
      errorFile_(logFile(logFolder, ".err")),
      process_(RVB_SERVICE_PROGRAM, withFreePort(arguments),
               {.workingDirectory = logFolder,
                .environment = {},
                .outputFile = outputFile_,
                .errorFile = errorFile_,
                .descriptorLimit = descriptorLimit}) {}

unsigned short ServiceProgram::port() {
  if (port_ != 0) return port_;
  if (!waitForOutput("\n")) return 0;
  std::smatch match;
  const std::string text = output();
  if (std::regex_search(text, match, std::regex("^Listening on 127\\.0\\.0\\.1:([0-9]+) "))) {
    port_ = static_cast<unsigned short>(std::stoi(match[1]));
  }
  return port_;
}

std::optional<std::size_t> ServiceProgram::waitForOutput(const std::string& text, std::size_t from,
                                                         std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    const std::string now = output();
    const auto found = from <= now.size() ? now.find(text, from) : std::string::npos;
    if (found != std::string::npos) return found + text.size();
    if (process_.exitStatus() || std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
}

std::string ServiceProgram::output() const { return contentOf(outputFile_); }

std::string ServiceProgram::errors() const { return contentOf(errorFile_); }

std::optional<int> ServiceProgram::waitForExit(std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!process_.exitStatus() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  return process_.exitStatus();
}

std::optional<std::size_t> ServiceProgram::peakResidentKb() const {
  const std::string status = contentOf("/proc/" + std::to_string(process_.pid()) + "/status");
  std::smatch peak;
  if (!std::regex_search(status, peak, std::regex("VmHWM:\\s+([0-9]+) kB"))) return std::nullopt;
  return std::stoul(peak[1]);
}
