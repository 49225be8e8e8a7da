/*
 * Splits an address value into host and service by its brackets and colons, without checking that
 * either part is valid.
 */
#include "assessment/server_address.h"

namespace {

constexpr const char* kDefaultService = "http";

std::string serviceOrDefault(const std::string& port) {
  return port.empty() ? kDefaultService : port;
}

}  // namespace

ServerAddress splitServerAddress(const std::string& url) {
  if (!url.empty() && url.front() == '[') {
    const auto closing = url.find(']');
    if (closing != std::string::npos) {
      // For "[::1]:8080" the bracket closes at 4, so the host is the 3 characters "::1" and the
      // rest is ":8080".
      const std::string host = url.substr(1, closing - 1);
      const std::string rest = url.substr(closing + 1);
      if (rest.empty()) return {host, kDefaultService};
      if (rest.front() == ':') return {host, serviceOrDefault(rest.substr(1))};
    }
    // Unbalanced or trailing text: leave it whole so that resolution fails on it.
    return {url, kDefaultService};
  }
  const auto colon = url.find(':');
  // A second colon means a bare IPv6 address, where no colon can be told to start a port.
  if (colon == std::string::npos || url.find(':', colon + 1) != std::string::npos) {
    return {url, kDefaultService};
  }
  return {url.substr(0, colon), serviceOrDefault(url.substr(colon + 1))};
}
