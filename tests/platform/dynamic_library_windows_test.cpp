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

// The tests run from a folder of their own, where no window library lies.
TEST(DynamicLibrary, AMissingWindowLibraryIsNotLoaded) {
  EXPECT_EQ(DynamicLibrary::loadWindowLibrary("Gui.dll"), nullptr);
  EXPECT_EQ(DynamicLibrary::load("NoSuchLibrary.dll"), nullptr);
}

}  // namespace
