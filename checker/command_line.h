#pragma once

#include <optional>
#include <string>

// What `input` and `load` hold when no file was named.
inline constexpr const char* kNoFile = "NA";

// The option values of one run. `input` and `load` hold kNoFile when no file was named.
struct RunConfiguration {
  std::string pciXml;
  std::string usbXml;
  std::string salesforceId;
  std::string url;
  std::string input;
  std::string load;
  bool console = false;
};

// Either the run goes on with `configuration`, or it stops with `exitStatus`.
struct CommandLineOutcome {
  std::optional<RunConfiguration> configuration;
  int exitStatus = 0;
};

// Parses and checks the process arguments, writing help and refusals to standard output,
// standard error or the information message. Stops with 0 after help, 1 on any refusal.
CommandLineOutcome checkCommandLine(int argc, const char* const argv[]);
