#include <windows.h>

#include <filesystem>
#include <vector>

#include "platform/program_folder.h"

namespace platform {

std::string besideTheRunningProgram(const std::string& fileName) {
  if (fileName.find_first_of("/\\:") != std::string::npos) return fileName;
  // Long paths are allowed; the buffer grows until the whole path fits.
  std::vector<wchar_t> path(MAX_PATH);
  DWORD length = 0;
  while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
         path.size()) {
    path.resize(path.size() * 2);
  }
  if (length == 0) return fileName;
  const std::filesystem::path program(std::wstring(path.data(), length));
  return (program.parent_path() / fileName).string();
}

}  // namespace platform
