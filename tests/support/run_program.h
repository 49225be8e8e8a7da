#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

struct ProgramResult {
  std::string out;
  std::string err;
  int exitStatus = -1;  // -1 when the program did not exit normally
  // The most memory the program held resident at once; never below the caller's own resident
  // size when it started the program, which the child shares until the program replaces it.
  long peakMemoryKiB = 0;
};

// In a child process just forked: sets `environment` (a nullopt value removes the variable),
// changes to `workingDirectory` and replaces the process with the program `argv` names first;
// ends the child with 126 or 127 when that fails.
[[noreturn]] void execInChild(char* const argv[], const boost::filesystem::path& workingDirectory,
                              const std::map<std::string, std::optional<std::string>>& environment);

// Runs `program` with `arguments` in `workingDirectory` and waits for it, capturing both
// output streams. `environment` entries are set (a nullopt value removes the variable).
ProgramResult runProgram(const boost::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         const boost::filesystem::path& workingDirectory,
                         const std::map<std::string, std::optional<std::string>>& environment = {});
