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

TEST(FleetFilter, SearchSortAndPageGoBackIntoLinksInOneOrder) {
  const struct {
    const char* target;
    const char* query;  // without the page
    std::size_t page;
  } cases[] = {
      {"/?page=3&sort=cpu&order=desc", "?sort=cpu&order=desc", 3},
      {"/?q=PC+00%2F1&category=CPU&note=Hardware%20virtualisation%20is%20required.",
       "?category=CPU&note=Hardware%20virtualisation%20is%20required.&q=PC%2000%2F1", 1},
      {"/?retired=1&stale=1&sort=host&order=asc", "?stale=1&retired=1", 1},
      {"/?stale=0&q=", "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    std::string error;
    const auto filter = parseFleetFilter(c.target, error);
    ASSERT_TRUE(filter) << error;
    EXPECT_EQ(filter->query, c.query);
    EXPECT_EQ(filter->page, c.page);
    // A link made from the filter asks for the same again.
    const auto again = parseFleetFilter(queryOf(*filter), error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(queryOf(*again), queryOf(*filter));
  }
}

TEST(FleetFilter, RefusesValuesItDoesNotKnow) {
  const struct {
    const char* target;
    const char* error;
  } cases[] = {
      {"/?sort=colour",
       "sort is host, serial, uuid, account, received, overall, cpu, memory, "
       "display, network or other, not \"colour\""},
      {"/?order=up", "order is asc or desc, not \"up\""},
      {"/?page=0", "page is a page number from 1, not \"0\""},
      {"/?page=2x", "page is a page number from 1, not \"2x\""},
      {"/?page=99999999999999999999", "page is a page number from 1, not \"99999999999999999999\""},
      {"/?stale=yes", "stale is 1 or 0, not \"yes\""},
      {"/?note=Removable+medium.", "note is looked for in a category: name one with category"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    std::string error;
    EXPECT_FALSE(parseFleetFilter(c.target, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(FleetFilter, ARefusedValueIsQuotedWithItsControlCharactersEscaped) {
  std::string error;

  EXPECT_FALSE(parseFleetFilter("/?verdict=x%22%0APOST%20/qdppost.php%20-%3E%20200", error));

  EXPECT_EQ(error, "verdict is yes, next, unknown or no, not \"x\"\\x0aPOST /qdppost.php -> 200\"");
}

}  // namespace
