#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "tests/e2e/background_process.h"

// The service program (build/bin/veltrane-compatibility-server) running beside the test with
// `arguments` and --port 0, its output kept in `logFolder`, with at most `descriptorLimit` file
// descriptors when given.
class ServiceProgram {
 public:
  ServiceProgram(const std::vector<std::string>& arguments,
                 const boost::filesystem::path& logFolder,
                 std::optional<unsigned> descriptorLimit = std::nullopt);

  // The port of the first output line, waited for; 0 when the program ended or said nothing.
  unsigned short port();
  // Waits until the output holds `text` (at or after `from`); the position after it, or nullopt.
  std::optional<std::size_t> waitForOutput(const std::string& text, std::size_t from = 0,
                                           std::chrono::seconds limit = std::chrono::seconds(20));
  std::string output() const;
  std::string errors() const;
  void sendSignal(int signal) { process_.sendSignal(signal); }
  // The most memory the running program has held resident so far, in kB (VmHWM), or nullopt.
  std::optional<std::size_t> peakResidentKb() const;
  // The exit status once the program has ended within `limit`, else nullopt.
  std::optional<int> waitForExit(std::chrono::seconds limit = std::chrono::seconds(20));

 private:
  boost::filesystem::path outputFile_;
  boost::filesystem::path errorFile_;
  BackgroundProcess process_;
  unsigned short port_ = 0;
};
