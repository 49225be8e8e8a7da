/*
 * Feeds a table of address texts to splitServerAddress and compares host and service, each row
 * under its own trace name.
 */
#include "assessment/server_address.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* name;
  const char* url;
  const char* host;
  const char* service;
};

// The service falls back to "http" when no port is given. In "fd00::2" the colons belong to the
// address, so "2" must not be taken as a port.
const Case kCases[] = {
    {"host name alone", "compat.example", "compat.example", "http"},
    {"host name and port", "compat.example:8080", "compat.example", "8080"},
    {"IPv4 address and port", "127.0.0.1:5000", "127.0.0.1", "5000"},
    {"bracketed IPv6 address and port", "[::1]:5000", "::1", "5000"},
    {"bracketed IPv6 address alone", "[fe80::1]", "fe80::1", "http"},
    {"bare IPv6 address", "fd00::2", "fd00::2", "http"},
    {"empty port", "compat.example:", "compat.example", "http"},
    {"unbalanced bracket stays whole", "[::1:5000", "[::1:5000", "http"},
};

TEST(SplitServerAddress, TakesHostAndServiceApart) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const ServerAddress address = splitServerAddress(c.url);
    EXPECT_EQ(address.host, c.host);
    EXPECT_EQ(address.service, c.service);
  }
}

}  // namespace
