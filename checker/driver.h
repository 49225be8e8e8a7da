#pragma once

#include <ostream>
#include <string>

#include "checker/run_preparation.h"
#include "checker/window_library.h"

// The console status printer: the text, a line end, flushed.
void printStatusLine(std::ostream& out, const std::string& text);

// One whole run of the checker; returns the process's exit status.
int runChecker(int argc, const char* const argv[], const RunPreparation& prepare,
               const std::string& windowLibraryName = kWindowLibraryName);
