#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace {

using platform::DynamicLibrary;

// The path of the library that holds `address`, as the loader knows it.
std::string libraryHolding(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return "";
  return info.dli_fname;
}

// A bare name is looked for beside the program only: the system's maths library, loaded in
// this very process, is not found by its bare name, only by its path.
TEST(DynamicLibrary, BareNameIsLookedForBesideTheProgramOnly) {
  const std::string path = libraryHolding(reinterpret_cast<const void*>(&cbrt));
  ASSERT_NE(path.find('/'), std::string::npos) << path;
  const std::string bareName = path.substr(path.rfind('/') + 1);

  EXPECT_NE(DynamicLibrary::load(path), nullptr);
  EXPECT_EQ(DynamicLibrary::load(bareName), nullptr) << bareName;
}

}  // namespace
