#include "service/page_host.h"

#include <algorithm>
#include <optional>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/asio/ip/address.hpp>

#include "service/page_access.h"

namespace {

bool allDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The name or address of `host` without its port, in lower case and without a final dot;
// nullopt when the value is not of the form name[:port] or [v6-address][:port].
std::optional<std::string> hostWithoutPort(std::string_view host) {
  std::string_view name;
  std::string_view rest;
  if (host.starts_with('[')) {
    const auto close = host.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    name = host.substr(1, close - 1);
    rest = host.substr(close + 1);
  } else {
    const auto colon = host.find(':');
    name = host.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : host.substr(colon);
  }
  if (!rest.empty() && (!rest.starts_with(':') || !allDigits(rest.substr(1)))) {
    return std::nullopt;
  }
  std::string lowered = boost::algorithm::to_lower_copy(std::string(name));
  if (lowered.ends_with('.')) lowered.pop_back();
  if (lowered.empty()) return std::nullopt;
  return lowered;
}

bool isLoopback(const std::string& name) {
  if (name == "localhost") return true;
  boost::system::error_code error;
  const auto address = boost::asio::ip::make_address(name, error);
  return !error && reachesOnlyThisMachine(address);
}

}  // namespace

bool hostNamesThisService(std::string_view host, const std::vector<std::string>& names) {
  const auto name = hostWithoutPort(boost::algorithm::trim_copy(std::string(host)));
  if (!name) return false;
  if (isLoopback(*name)) return true;
  return std::any_of(names.begin(), names.end(), [&](const std::string& served) {
    const auto servedName = hostWithoutPort(served);
    return servedName && *servedName == *name;
  });
}
