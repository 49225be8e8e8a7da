#include "platform/program_folder.h"

#include <filesystem>
#include <system_error>

namespace platform {

std::string besideTheRunningProgram(const std::string& fileName) {
  if (fileName.find('/') != std::string::npos) return fileName;
  std::error_code unreadable;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", unreadable);
  if (unreadable) return fileName;
  return (program.parent_path() / fileName).string();
}

}  // namespace platform
