#include "platform/windows_directory.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr const char* kNoWindowsDirectory = "/nonexistent/windows";

std::string windowsDirectory() {
  const char* prefix = std::getenv("WINEPREFIX");
  const char* home = std::getenv("HOME");
  std::filesystem::path candidate;
  if (prefix && *prefix)
    candidate = std::filesystem::path(prefix) / "drive_c/windows";
  else if (home && *home)
    candidate = std::filesystem::path(home) / ".wine/drive_c/windows";
  std::error_code error;
  if (!candidate.empty() && std::filesystem::is_directory(candidate, error))
    return candidate.string();
  return kNoWindowsDirectory;
}

}  // namespace

UINT GetWindowsDirectoryW(wchar_t* buffer, UINT size) {
  const std::string directory = windowsDirectory();
  if (!buffer || size <= directory.size()) return static_cast<UINT>(directory.size() + 1);
  for (std::size_t i = 0; i < directory.size(); ++i) {
    buffer[i] = static_cast<unsigned char>(directory[i]);
  }
  buffer[directory.size()] = L'\0';
  return static_cast<UINT>(directory.size());
}
