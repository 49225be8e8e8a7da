#include "service/address_networks.h"

#include <charconv>
#include <stdexcept>
#include <string>

#include <boost/algorithm/string/trim.hpp>

#include "service/page_access.h"

namespace {

boost::asio::ip::address unmapped(const boost::asio::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped()) return address.to_v6().to_v4();
  return address;
}

std::vector<std::uint8_t> bytesOf(const boost::asio::ip::address& address) {
  if (address.is_v4()) {
    const auto bytes = address.to_v4().to_bytes();
    return {bytes.begin(), bytes.end()};
  }
  const auto bytes = address.to_v6().to_bytes();
  return {bytes.begin(), bytes.end()};
}

}  // namespace

AddressNetworks AddressNetworks::parse(std::string_view list) {
  AddressNetworks networks;
  std::size_t start = 0;
  while (start <= list.size()) {
    const auto end = std::min(list.find(',', start), list.size());
    const std::string entry =
        boost::algorithm::trim_copy(std::string(list.substr(start, end - start)));
    start = end + 1;
    const auto refuse = [&] {
      throw std::invalid_argument("\"" + entry + "\" is no network such as 10.0.0.0/8");
    };
    if (entry.empty()) refuse();
    const auto slash = entry.find('/');
    boost::system::error_code error;
    const auto address = boost::asio::ip::make_address(entry.substr(0, slash), error);
    if (error) refuse();
    Network network;
    network.v4 = unmapped(address).is_v4();
    network.prefix = bytesOf(unmapped(address));
    network.length = static_cast<unsigned>(network.prefix.size() * 8);
    if (slash != std::string::npos) {
      const std::string bits = entry.substr(slash + 1);
      unsigned length = 0;
      const auto [end, failure] = std::from_chars(bits.data(), bits.data() + bits.size(), length);
      if (bits.empty() || failure != std::errc() || end != bits.data() + bits.size() ||
          length > network.length) {
        refuse();
      }
      network.length = length;
    }
    networks.networks_.push_back(std::move(network));
  }
  return networks;
}

bool AddressNetworks::contains(const boost::asio::ip::address& address) const {
  const auto seen = unmapped(address);
  const std::vector<std::uint8_t> bytes = bytesOf(seen);
  for (const Network& network : networks_) {
    if (network.v4 != seen.is_v4()) continue;
    bool matches = true;
    for (unsigned bit = 0; bit < network.length && matches; ++bit) {
      const unsigned mask = 0x80u >> (bit % 8);
      matches = (bytes[bit / 8] & mask) == (network.prefix[bit / 8] & mask);
    }
    if (matches) return true;
  }
  return false;
}

bool takesReportsFrom(const std::optional<AddressNetworks>& fleet,
                      const boost::asio::ip::address& sender) {
  return !fleet || reachesOnlyThisMachine(sender) || fleet->contains(sender);
}
