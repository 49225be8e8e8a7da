#include "platform/cpuid.h"

#include <gtest/gtest.h>

namespace {

using platform::cpuid;
using platform::CpuidRegisters;
using platform::ScopedCpuidTable;

bool same(const CpuidRegisters& left, const CpuidRegisters& right) {
  return left.eax == right.eax && left.ebx == right.ebx && left.ecx == right.ecx &&
         left.edx == right.edx;
}

TEST(Cpuid, TablesAnswerWhileInstalledAndNest) {
  const CpuidRegisters real = cpuid(0);
  {
    ScopedCpuidTable outer({{0, {1, 2, 3, 4}}});
    EXPECT_TRUE(same(cpuid(0), {1, 2, 3, 4}));
    EXPECT_TRUE(same(cpuid(7), {}));
    {
      ScopedCpuidTable inner({{7, {5, 6, 7, 8}}});
      EXPECT_TRUE(same(cpuid(0), {}));
      EXPECT_TRUE(same(cpuid(7), {5, 6, 7, 8}));
    }
    EXPECT_TRUE(same(cpuid(0), {1, 2, 3, 4}));
  }
  EXPECT_TRUE(same(cpuid(0), real));
}

// Leaves such as the cache descriptions answer per sub-leaf; a bare leaf number is sub-leaf 0.
TEST(Cpuid, TablesAnswerPerSubleaf) {
  ScopedCpuidTable table({{4, {1, 0, 0, 0}}, {{4, 2}, {3, 0, 0, 0}}});
  EXPECT_TRUE(same(cpuid(4), {1, 0, 0, 0}));
  EXPECT_TRUE(same(cpuid(4, 0), {1, 0, 0, 0}));
  EXPECT_TRUE(same(cpuid(4, 1), {}));
  EXPECT_TRUE(same(cpuid(4, 2), {3, 0, 0, 0}));
}

#if defined(__x86_64__)
// Code built for x86-64 only runs in long mode, so the real instruction must report it.
TEST(Cpuid, RealInstructionReportsLongModeOnX8664) {
  ASSERT_GE(cpuid(0x80000000).eax, 0x80000001u);
  EXPECT_NE(cpuid(0x80000001).edx & (1u << 29), 0u);
}
#endif

}  // namespace
