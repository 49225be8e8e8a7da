#pragma once

#include <filesystem>

// Where the installation that holds `programFolder` keeps its rules file: below the prefix's
// configuration folder, which is /etc for the prefix /usr and <prefix>/etc for any other (an
// unpacked archive, an install under /opt, the build folder). On Windows an installation is one
// folder, and the rules sit in it beside the programs.
std::filesystem::path installedRulesFile(const std::filesystem::path& programFolder);
