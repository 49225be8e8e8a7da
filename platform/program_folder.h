#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The folder of the running program's own file (links to the program resolved); empty when the
// program's own path cannot be read.
std::filesystem::path runningProgramFolder();

// The path of `fileName` in the folder of the running program's own file. A name that holds a
// folder already comes back unchanged, and so does any name when the program's own path cannot
// be read.
std::string besideTheRunningProgram(const std::string& fileName);

}  // namespace platform
