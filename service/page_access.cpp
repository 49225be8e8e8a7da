#include "service/page_access.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/trim.hpp>

std::string readPageToken(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw std::runtime_error(file.string() + ": cannot be read: " + std::strerror(errno));
  }
  std::ostringstream content;
  content << in.rdbuf();
  const std::string token = boost::algorithm::trim_copy(content.str());
  if (token.empty()) throw std::runtime_error(file.string() + ": holds no token");
  return token;
}

bool bearerMatches(std::string_view authorization, std::string_view token) {
  // The scheme's name is case-insensitive, and one or more spaces part it from the token.
  constexpr std::string_view kScheme = "Bearer";
  if (!boost::algorithm::iequals(authorization.substr(0, kScheme.size()), kScheme) ||
      token.empty()) {
    return false;
  }
  const std::string_view afterScheme = authorization.substr(kScheme.size());
  const std::size_t tokenStart = afterScheme.find_first_not_of(' ');
  if (tokenStart == 0 || tokenStart == std::string_view::npos) return false;
  const std::string_view given = afterScheme.substr(tokenStart);
  // Every byte of the token is compared, whatever the length given.
  unsigned difference = given.size() == token.size() ? 0 : 1;
  for (std::size_t i = 0; i < token.size(); ++i) {
    const char offered = i < given.size() ? given[i] : '\0';
    difference |= static_cast<unsigned char>(offered ^ token[i]);
  }
  return difference == 0;
}

bool reachesOnlyThisMachine(const boost::asio::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return address.to_v6().to_v4().is_loopback();
  }
  return address.is_loopback();
}
