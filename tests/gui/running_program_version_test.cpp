#include "gui/running_program_version.h"

#include <gtest/gtest.h>

#include "gui/client_version.h"

namespace {

// This test program carries the checker's version block, written by the build from the
// project version.
TEST(RunningProgramVersionTest, ReadsTheFileVersionTextOfTheProgramsOwnBlock) {
  EXPECT_EQ(runningProgramFileVersion(), RVB_EXPECTED_FILE_VERSION);
  EXPECT_EQ(GetTavloReadyVersion(runningProgramFileVersion()), RVB_EXPECTED_CLIENT_VERSION);
}

}  // namespace
