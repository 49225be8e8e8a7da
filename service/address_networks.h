#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <boost/asio/ip/address.hpp>

// Networks in CIDR notation, as an admin names the fleet's networks: "10.0.0.0/8",
// "2001:db8::/32", or an address alone for itself.
class AddressNetworks {
 public:
  // The networks of a comma-separated list; throws std::invalid_argument naming the entry that
  // is no network.
  static AddressNetworks parse(std::string_view list);

  // Whether `address` lies in one of the networks; an IPv4 address seen through IPv6
  // (::ffff:a.b.c.d) counts as the IPv4 address.
  bool contains(const boost::asio::ip::address& address) const;

 private:
  struct Network {
    bool v4 = true;
    std::vector<std::uint8_t> prefix;  // the address's bytes
    unsigned length = 0;               // bits that must match
  };

  std::vector<Network> networks_;
};

// Whether a report from `sender` is taken: from anyone without `fleet`, else from the fleet's
// networks and from this machine.
bool takesReportsFrom(const std::optional<AddressNetworks>& fleet,
                      const boost::asio::ip::address& sender);
