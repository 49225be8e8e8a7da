#include <windows.h>

#include <vector>

#include "platform/program_folder.h"

namespace platform {

std::filesystem::path runningProgramFolder() {
  // Long paths are allowed; the buffer grows until the whole path fits.
  std::vector<wchar_t> path(MAX_PATH);
  DWORD length = 0;
  while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
         path.size()) {
    path.resize(path.size() * 2);
  }
  if (length == 0) return {};
  return std::filesystem::path(std::wstring(path.data(), length)).parent_path();
}

std::string besideTheRunningProgram(const std::string& fileName) {
  if (fileName.find_first_of("/\\:") != std::string::npos) return fileName;
  const std::filesystem::path folder = runningProgramFolder();
  if (folder.empty()) return fileName;
  return (folder / fileName).string();
}

}  // namespace platform
