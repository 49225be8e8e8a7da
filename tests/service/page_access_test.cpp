#include "service/page_access.h"

#include <string>
#include <vector>

#include <boost/asio/ip/address.hpp>

#include <gtest/gtest.h>

#include "service/page_host.h"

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

TEST(PageAccess, PagesAnswerOnlyToTheNamesOfThisService) {
  const std::vector<std::string> served = {"fleet.example.org", "192.0.2.10"};
  const struct {
    const char* host;
    bool served;
  } cases[] = {
      {"127.0.0.1", true},
      {"127.0.0.1:8080", true},
      {"localhost:8080", true},
      {"LocalHost.", true},
      {"[::1]:8080", true},
      {"[::1]", true},
      {"127.5.6.7", true},
      {"fleet.example.org", true},
      {"FLEET.example.org:443", true},
      {"192.0.2.10:80", true},
      {"attacker.example", false},
      {"attacker.example:8080", false},
      {"fleet.example.org.attacker.example", false},
      {"localhost.attacker.example", false},
      {"192.0.2.11", false},
      {"", false},
      {"127.0.0.1:80x", false},
      {"[::1", false},
      {"::1", false},
      {"127.0.0.1@attacker.example", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(hostNamesThisService(c.host, served), c.served);
  }
  EXPECT_FALSE(hostNamesThisService("fleet.example.org", {}));
}

}  // namespace
