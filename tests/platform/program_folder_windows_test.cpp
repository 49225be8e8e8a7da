/*
 * Checks on Windows that a bare file name is resolved to the folder of the running program, while
 * a name with a folder part, with either kind of slash, comes back unchanged.
 */
#include <windows.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/program_folder.h"

namespace {

TEST(ProgramFolder, BareNamesAreLookedUpBesideTheRunningProgram) {
  wchar_t own[MAX_PATH] = {};
  // A null module means the running executable; a result of 0 means failure.
  ASSERT_NE(GetModuleFileNameW(nullptr, own, MAX_PATH), 0u);
  const std::filesystem::path program(own);
  struct Case {
    const char* name;
    std::string fileName;
    std::string path;
  };
  const Case cases[] = {
      {"bare name", "Gui.dll", (program.parent_path() / "Gui.dll").string()},
      {"relative path", ".\\Gui.dll", ".\\Gui.dll"},
      {"relative path with slashes", "lib/Gui.dll", "lib/Gui.dll"},
      {"absolute path", "C:\\windows\\system32\\kernel32.dll",
       "C:\\windows\\system32\\kernel32.dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::besideTheRunningProgram(c.fileName), c.path);
  }
}

}  // namespace
