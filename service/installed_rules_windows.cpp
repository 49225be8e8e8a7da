#include "service/installed_rules.h"

// An installation on Windows is one folder, as the installer and the archive lay it out: the
// rules sit beside the programs, where an admin may replace them.
std::filesystem::path installedRulesFile(const std::filesystem::path& programFolder) {
  return programFolder / "compatibility-rules.xml";
}
