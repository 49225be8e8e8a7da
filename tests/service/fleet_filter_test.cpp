#include "service/fleet/fleet_filter.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(FleetFilter, NamesTheVerdictColumnAndValue) {
  const struct {
    const char* target;
    const char* column;
    const char* equals;  // nullptr: anything but yes
    const char* query;
  } cases[] = {
      {"/machines.csv", "", nullptr, ""},
      {"/machines.csv?verdict=no", "overall", "no", "?verdict=no"},
      {"/machines.csv?verdict=unknown", "overall", "unknown", "?verdict=unknown"},
      // The older spelling still works, and links go on in the one word.
      {"/machines.csv?verdict=maybe", "overall", "unknown", "?verdict=unknown"},
      {"/?category=Memory", "memory", nullptr, "?category=Memory"},
      {"/?category=Other&verdict=next", "other", "next", "?verdict=next&category=Other"},
      {"/?verdict=%79es&unrelated=1", "overall", "yes", "?verdict=yes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    std::string error;
    const auto filter = parseFleetFilter(c.target, error);
    ASSERT_TRUE(filter) << error;
    EXPECT_EQ(filter->column, c.column);
    EXPECT_EQ(filter->equals.has_value(), c.equals != nullptr);
    if (c.equals) {
      EXPECT_EQ(*filter->equals, c.equals);
    }
    EXPECT_EQ(filter->query, c.query);
  }
}

TEST(FleetFilter, ARefusedValueIsQuotedWithItsControlCharactersEscaped) {
  std::string error;

  EXPECT_FALSE(parseFleetFilter("/?verdict=x%22%0APOST%20/qdppost.php%20-%3E%20200", error));

  EXPECT_EQ(error, "verdict is yes, next, unknown or no, not \"x\"\\x0aPOST /qdppost.php -> 200\"");
}

}  // namespace
