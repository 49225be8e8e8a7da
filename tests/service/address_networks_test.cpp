#include "service/address_networks.h"

#include <stdexcept>

#include <boost/asio/ip/address.hpp>

#include <gtest/gtest.h>

namespace {

using boost::asio::ip::make_address;

TEST(AddressNetworks, ReportsComeOnlyFromTheFleetsNetworksAndThisMachine) {
  const auto fleet =
      AddressNetworks::parse("10.20.0.0/16, 192.0.2.7,2001:db8:5::/48,198.51.100.9/0");
  const auto narrow = AddressNetworks::parse("10.20.0.0/16,2001:db8:5::/48,192.0.2.7");
  const struct {
    const char* sender;
    bool fromFleet;
  } cases[] = {
      {"10.20.0.1", true},
      {"10.20.255.254", true},
      {"10.21.0.1", false},
      {"192.0.2.7", true},
      {"192.0.2.8", false},
      {"::ffff:10.20.3.4", true},
      {"2001:db8:5:1::9", true},
      {"2001:db8:6::9", false},
      {"127.0.0.1", true},
      {"127.9.9.9", true},
      {"::1", true},
      {"203.0.113.5", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sender);
    EXPECT_EQ(takesReportsFrom(narrow, make_address(c.sender)), c.fromFleet);
    EXPECT_TRUE(takesReportsFrom(std::nullopt, make_address(c.sender)));
  }
  // A /0 network takes every IPv4 sender, and no IPv6 one.
  EXPECT_TRUE(fleet.contains(make_address("203.0.113.5")));
  EXPECT_FALSE(fleet.contains(make_address("2001:db8:6::9")));
}

TEST(AddressNetworks, AnEntryThatIsNoNetworkIsNamed) {
  for (const char* list : {"", "10.0.0.0/8,", "10.0.0.0/33", "::/129", "10.0.0.0/", "10.0.0.0/8x",
                           "example.org", "10.0.0.0/-1", "10.0.0.0/8,,192.0.2.1"}) {
    SCOPED_TRACE(list);
    EXPECT_THROW(AddressNetworks::parse(list), std::invalid_argument);
  }
  try {
    AddressNetworks::parse("10.0.0.0/8, 10.300.0.0/16");
    FAIL() << "no refusal";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "\"10.300.0.0/16\" is no network such as 10.0.0.0/8");
  }
}

}  // namespace
