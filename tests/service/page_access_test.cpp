#include "service/page_access.h"

#include <boost/asio/ip/address.hpp>

#include <gtest/gtest.h>

namespace {

TEST(PageAccess, OnlyTheExactBearerTokenMatchesWhateverTheCaseOfTheScheme) {
  const struct {
    const char* authorization;
    bool matches;
  } cases[] = {
      {"Bearer tok3n", true}, {"Bearer tok3n ", false},
      {"Bearer tok3", false}, {"Bearer tok3nn", false},
      {"bearer tok3n", true}, {"BEARER tok3n", true},
      {"bEaReR tok3n", true}, {"Bearer  tok3n", true},
      {"Bearertok3n", false}, {"Bearer", false},
      {"Basic tok3n", false}, {"tok3n", false},
      {"Bearer ", false},     {"", false},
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

}  // namespace
