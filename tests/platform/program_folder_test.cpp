/*
 * Checks that a bare file name is resolved to the folder of the running program, while a name with
 * a folder part comes back unchanged.
 */
#include "platform/program_folder.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {

TEST(ProgramFolder, BareNamesAreLookedUpBesideTheRunningProgram) {
  // The kernel's link to the running executable gives the expected folder independently of the
  // working directory.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  struct Case {
    const char* name;
    std::string fileName;
    std::string path;
  };
  const Case cases[] = {
      {"bare name", "Rvb_Check", (program.parent_path() / "Rvb_Check").string()},
      {"relative path", "./Rvb_Check", "./Rvb_Check"},
      {"absolute path", "/usr/bin/true", "/usr/bin/true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::besideTheRunningProgram(c.fileName), c.path);
  }
}

}  // namespace
