#include "platform/program_folder.h"

#include <system_error>

namespace platform {

std::filesystem::path runningProgramFolder() {
  std::error_code unreadable;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", unreadable);
  if (unreadable) return {};
  return program.parent_path();
}

std::string besideTheRunningProgram(const std::string& fileName) {
  if (fileName.find('/') != std::string::npos) return fileName;
  const std::filesystem::path folder = runningProgramFolder();
  if (folder.empty()) return fileName;
  return (folder / fileName).string();
}

}  // namespace platform
