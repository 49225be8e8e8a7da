#include "tools/compatibility_server/fleet/text_escaping.h"

#include <string>

#include <boost/asio/ip/address.hpp>

#include <gtest/gtest.h>

#include "tools/compatibility_server/fleet/fleet_filter.h"
#include "tools/compatibility_server/page_access.h"

namespace {

TEST(TextEscaping, EachFormKeepsReportTextInert) {
  const struct {
    const char* name;
    std::string text;
    std::string html;
    std::string csv;
    std::string json;
  } cases[] = {
      {"plain", "OFFICE-PC", "OFFICE-PC", "OFFICE-PC", "\"OFFICE-PC\""},
      {"markup", "<b a='1'>&\"", "&lt;b a=&#39;1&#39;&gt;&amp;&quot;", "\"<b a='1'>&\"\"\"",
       "\"\\u003cb a='1'\\u003e\\u0026\\\"\""},
      {"comma and line end", "a,b\nc", "a,b\nc", "\"a,b\nc\"", "\"a,b\\nc\""},
      {"formula", "=1+2", "=1+2", "'=1+2", "\"=1+2\""},
      {"at sign first", "@SUM(A1)", "@SUM(A1)", "'@SUM(A1)", "\"@SUM(A1)\""},
      {"minus first, with comma", "-1,2", "-1,2", "\"'-1,2\"", "\"-1,2\""},
      {"control and backslash", std::string("a\x01\\", 3), std::string("a\x01\\", 3),
       std::string("a\x01\\", 3), "\"a\\u0001\\\\\""},
      {"UTF-8 kept", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9",
       "\"\xC3\xA9t\xC3\xA9\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(htmlEscaped(c.text), c.html);
    EXPECT_EQ(csvField(c.text), c.csv);
    EXPECT_EQ(jsonString(c.text), c.json);
  }
}

TEST(PageAccess, OnlyTheExactBearerTokenMatches) {
  const struct {
    const char* authorization;
    bool matches;
  } cases[] = {
      {"Bearer tok3n", true},  {"Bearer tok3n ", false},
      {"Bearer tok3", false},  {"Bearer tok3nn", false},
      {"bearer tok3n", false}, {"tok3n", false},
      {"Bearer ", false},      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.authorization);
    EXPECT_EQ(bearerMatches(c.authorization, "tok3n"), c.matches);
  }
  EXPECT_FALSE(bearerMatches("Bearer ", ""));
}

TEST(PageAccess, OnlyLoopbackAddressesReachThisMachineAlone) {
  const struct {
    const char* address;
    bool alone;
  } cases[] = {
      {"127.0.0.1", true},
      {"127.3.2.1", true},
      {"::1", true},
      {"0.0.0.0", false},
      {"::", false},
      {"192.0.2.7", false},
      {"::ffff:127.0.0.1", true},
      {"::ffff:192.0.2.7", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(reachesOnlyThisMachine(boost::asio::ip::make_address(c.address)), c.alone);
  }
}

TEST(FleetFilter, NamesTheVerdictColumnAndValue) {
  const struct {
    const char* target;
    const char* column;
    const char* equals;  // nullptr: anything but yes
    const char* query;
  } cases[] = {
      {"/machines.csv", "", nullptr, ""},
      {"/machines.csv?verdict=no", "overall", "no", "?verdict=no"},
      {"/machines.csv?verdict=maybe", "overall", "unknown", "?verdict=maybe"},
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
    if (c.equals) EXPECT_EQ(*filter->equals, c.equals);
    EXPECT_EQ(filter->query, c.query);
  }
}

}  // namespace
