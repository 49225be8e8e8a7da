#include <gtest/gtest.h>

#include "platform/dynamic_library.h"

namespace {

using platform::DynamicLibrary;

TEST(DynamicLibrary, LoadsBySearchOrderAndFindsExportsByName) {
  const auto library = DynamicLibrary::load("kernel32.dll");
  ASSERT_NE(library, nullptr);
  EXPECT_NE(library->symbol("GetTickCount"), nullptr);
  EXPECT_EQ(library->symbol("NoSuchExport"), nullptr);
}

// No window library is built for Windows yet, so none lies beside the program.
TEST(DynamicLibrary, AMissingWindowLibraryIsNotLoaded) {
  EXPECT_EQ(DynamicLibrary::loadWindowLibrary("Gui.dll"), nullptr);
  EXPECT_EQ(DynamicLibrary::load("NoSuchLibrary.dll"), nullptr);
}

}  // namespace
