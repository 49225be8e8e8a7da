#include "service/page_access.h"

#include <string>
#include <vector>

#include <boost/asio/ip/address.hpp>

#include <gtest/gtest.h>

#include "service/page_host.h"
#include "service/page_origin.h"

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

// A browser sends "Basic " and base64 of "user:password"; the token is the password.
TEST(PageAccess, BasicMatchesTheTokenAsThePasswordOfAnyUser) {
  const struct {
    const char* name;
    const char* authorization;
    bool matches;
  } cases[] = {
      {"admin:tok3n", "Basic YWRtaW46dG9rM24=", true},
      {"no user", "Basic OnRvazNu", true},
      {"scheme in lower case", "basic YWRtaW46dG9rM24=", true},
      {"a colon in the password is the password's", "Basic YTp0b2s6M24=", false},
      {"the token as the user", "Basic dG9rM246", false},
      {"no colon", "Basic dG9rM24=", false},
      {"wrong password", "Basic YWRtaW46dG9rM20=", false},
      {"longer password", "Basic YWRtaW46dG9rM25u", false},
      {"not base64", "Basic admin:tok3n", false},
      {"padding in the middle", "Basic YW=taW46dG9rM24=", false},
      {"bearer scheme", "Bearer YWRtaW46dG9rM24=", false},
      {"nothing after the scheme", "Basic ", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(basicMatches(c.authorization, "tok3n"), c.matches);
  }
  EXPECT_FALSE(basicMatches("Basic Og==", ""));
}

TEST(PageAccess, AChangeComesOnlyFromAPageOfThisService) {
  const struct {
    const char* name;
    const char* origin;
    const char* referer;
    const char* host;
    bool secure;
    bool accepted;
  } cases[] = {
      {"origin", "http://fleet.example:8080", "", "fleet.example:8080", false, true},
      {"origin in other case", "HTTP://Fleet.Example:8080", "", "fleet.example:8080", false, true},
      {"origin over TLS", "https://fleet.example:8443", "", "fleet.example:8443", true, true},
      {"plain origin over TLS", "http://fleet.example:8443", "", "fleet.example:8443", true, false},
      {"other port", "http://fleet.example:8081", "", "fleet.example:8080", false, false},
      {"other site", "http://attacker.example", "", "fleet.example", false, false},
      {"opaque origin", "null", "http://fleet.example/", "fleet.example", false, false},
      {"referer", "", "http://fleet.example/machines/4", "fleet.example", false, true},
      {"referer of the root", "", "http://fleet.example", "fleet.example", false, true},
      {"referer of a longer name", "", "http://fleet.example.attacker.example/", "fleet.example",
       false, false},
      {"referer with a user", "", "http://fleet.example@attacker.example/", "fleet.example", false,
       false},
      {"neither", "", "", "fleet.example", false, false},
      {"no host", "http://", "", "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(comesFromThisService(c.origin, c.referer, c.host, c.secure), c.accepted);
  }
}

TEST(PageAccess, PlainPagesGoToOtherMachinesOnlyWhenAllowed) {
  const struct {
    const char* sender;
    bool allowed;
    bool served;
  } cases[] = {
      {"127.0.0.1", false, true},         {"::1", false, true},      {"192.0.2.7", false, false},
      {"::ffff:192.0.2.7", false, false}, {"192.0.2.7", true, true}, {"2001:db8::7", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sender) + (c.allowed ? " allowed" : ""));
    EXPECT_EQ(servesPagesInPlainTo(boost::asio::ip::make_address(c.sender), c.allowed), c.served);
  }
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
