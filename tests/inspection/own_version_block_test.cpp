// Linked with the version block the build writes for the checker, as the checker is.
#include <cstring>

#include <gtest/gtest.h>

#include "inspection/program_version.h"
#include "platform/version_resource.h"

namespace {

// Uses the same call without a path that fails in miscellaneous_facts_test.cpp; here a block is
// linked in, so it succeeds.
TEST(OwnVersionBlock, TheProjectVersionReadsAsThreeNumbers) {
  std::string version;
  ASSERT_TRUE(readProgramVersion(version));
  EXPECT_EQ(version, "3.0.0");
}

TEST(OwnVersionBlock, CarriesTheFileVersionText) {
  const DWORD size = GetFileVersionInfoSizeW(kOwnExecutableName, nullptr);
  ASSERT_GT(size, 0u);
  std::string block(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoW(kOwnExecutableName, 0, size, block.data()));
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(
      VerQueryValueW(block.data(), L"\\StringFileInfo\\040904b0\\FileVersion", &value, &length));
  // For a string value the length counts UTF-16 units including the final null, so one is taken
  // off, and the copy needs two bytes per unit.
  std::u16string text(length - 1, u'\0');
  std::memcpy(text.data(), value, 2 * text.size());
  EXPECT_EQ(text, u"3, 0, 0, 0");
}

}  // namespace
