#include "service/installed_rules.h"

std::filesystem::path installedRulesFile(const std::filesystem::path& programFolder) {
  const std::filesystem::path prefix = programFolder.lexically_normal().parent_path();
  const std::filesystem::path configuration =
      prefix.filename() == "usr" ? prefix.parent_path() / "etc" : prefix / "etc";
  return configuration / "veltrane-platform-check" / "compatibility-rules.xml";
}
