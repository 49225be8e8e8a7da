#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "tests/support/run_program.h"

// Runs `program` as runProgram does, but with a new pseudo-terminal as its standard input,
// output and error, and waits for it. `out` is what the terminal received, with the terminal's
// "\r\n" line ends read back as "\n"; `err` stays empty.
ProgramResult runInTerminal(
    const boost::filesystem::path& program, const std::vector<std::string>& arguments,
    const boost::filesystem::path& workingDirectory,
    const std::map<std::string, std::optional<std::string>>& environment = {});
