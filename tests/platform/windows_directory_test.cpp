/*
 * Checks how the Windows folder is found in a Wine prefix, by pointing the environment at
 * temporary folders. WINEPREFIX names the prefix, and without it the .wine folder under HOME is
 * used. With neither present the result is still a path, but one that does not exist.
 */
#include "platform/windows_directory.h"

#include <string>

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_directory.h"

namespace {

std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::wstring windowsDirectory() {
  wchar_t buffer[260] = {};
  const UINT length = GetWindowsDirectoryW(buffer, 260);
  // On success the returned length leaves out the terminator, so it is the exact number of
  // characters to copy.
  return std::wstring(buffer, length);
}

TEST(WindowsDirectory, TheWinePrefixsWindowsFolder) {
  const TemporaryDirectory prefix;
  prefix.writeFile("drive_c/windows/win.ini", "");
  const ScopedEnvironment environment({{"WINEPREFIX", prefix.path().string()}});
  EXPECT_EQ(windowsDirectory(), wide(prefix.path().string() + "/drive_c/windows"));
}

TEST(WindowsDirectory, TheDefaultPrefixUnderHome) {
  const TemporaryDirectory home;
  home.writeFile(".wine/drive_c/windows/win.ini", "");
  // WINEPREFIX is removed for the test, since one set on the host would be used instead of HOME.
  const ScopedEnvironment environment(
      {{"WINEPREFIX", std::nullopt}, {"HOME", home.path().string()}});
  EXPECT_EQ(windowsDirectory(), wide(home.path().string() + "/.wine/drive_c/windows"));
}

TEST(WindowsDirectory, WithoutAPrefixAFolderThatDoesNotExist) {
  const TemporaryDirectory home;
  const ScopedEnvironment environment(
      {{"WINEPREFIX", std::nullopt}, {"HOME", home.path().string()}});
  const std::wstring directory = windowsDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_FALSE(boost::filesystem::exists(std::string(directory.begin(), directory.end())));
}

TEST(WindowsDirectory, ASmallBufferGetsTheSizeNeeded) {
  const TemporaryDirectory prefix;
  prefix.writeFile("drive_c/windows/win.ini", "");
  const ScopedEnvironment environment({{"WINEPREFIX", prefix.path().string()}});
  wchar_t buffer[4] = {L'x', L'x', L'x', L'x'};
  const std::string expected = prefix.path().string() + "/drive_c/windows";
  // When the buffer is too small the result counts the terminator as well, hence the + 1, and the
  // buffer keeps its first character.
  EXPECT_EQ(GetWindowsDirectoryW(buffer, 4), expected.size() + 1);
  EXPECT_EQ(buffer[0], L'x');
}

}  // namespace
