/*
 * Checks how a major number is read from version text and how a server version is weighed against
 * a fixed client version. Both tests walk a table, and SCOPED_TRACE names the row that fails.
 */
#include "gui/tavlo_version.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

TEST(TavloVersion, MajorNumberIsTheTextBeforeTheFirstPoint) {
  struct Case {
    const char* name;
    const char* version;
    int major;
  };
  const Case cases[] = {
      {"server", "4.1", 4},
      {"client", "3. 0. 0. 0", 3},
      {"blanks around", " 12 .5", 12},
      {"no point", "7", 7},
      {"default", "0.0.0", 0},
      {"empty", "", 0},
      {"letters", "v4.1", 0},
      {"digits then letters", "4a.1", 0},
      {"blank inside", "1 2.0", 0},
      {"too large", "99999999999.1", 0},
      {"point first", ".5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetMajorVersionNumber(c.version), c.major);
  }
}

TEST(TavloVersion, UpgradeOnlyForAHigherServerMajorNumber) {
  struct Case {
    const char* name;
    const char* server;
    bool upgrade;
  };
  // The client text stays at major 3, so 4 asks for an upgrade, while 3 and 2 do not. A version
  // that is zero or has no readable number gives no upgrade either.
  const Case cases[] = {
      {"newer major", "4.1", true},    {"same major", "3.9", false},
      {"older major", "2.9", false},   {"no version", "0.0.0", false},
      {"unreadable", "next.1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NeedNewTavloVersion(c.server, "3. 0. 0. 0"), c.upgrade);
  }
}

}  // namespace
