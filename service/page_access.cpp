#include "service/page_access.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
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

namespace {

// Every byte of `token` is compared, whatever the length given, so that the time taken tells
// nothing of the token.
bool sameInConstantTime(std::string_view given, std::string_view token) {
  unsigned difference = given.size() == token.size() ? 0 : 1;
  for (std::size_t i = 0; i < token.size(); ++i) {
    const char offered = i < given.size() ? given[i] : '\0';
    difference |= static_cast<unsigned char>(offered ^ token[i]);
  }
  return difference == 0;
}

// `text` decoded from base64 (RFC 4648, with padding); nullopt when it is not that.
std::optional<std::string> base64Decoded(std::string_view text) {
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (text.size() % 4 != 0) return std::nullopt;
  std::string decoded;
  unsigned bits = 0;
  int held = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=') {
      if (i + 2 < text.size() || (i + 1 < text.size() && text[i + 1] != '=')) return std::nullopt;
      break;
    }
    const auto value = kAlphabet.find(text[i]);
    if (value == std::string_view::npos) return std::nullopt;
    bits = (bits << 6) | static_cast<unsigned>(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      decoded += static_cast<char>((bits >> held) & 0xff);
    }
  }
  return decoded;
}

}  // namespace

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
  return sameInConstantTime(afterScheme.substr(tokenStart), token);
}

bool basicMatches(std::string_view authorization, std::string_view token) {
  constexpr std::string_view kScheme = "basic ";
  if (authorization.size() < kScheme.size() || token.empty() ||
      !boost::algorithm::iequals(authorization.substr(0, kScheme.size()), kScheme)) {
    return false;
  }
  const auto credentials =
      base64Decoded(boost::algorithm::trim_copy(std::string(authorization.substr(kScheme.size()))));
  if (!credentials) return false;
  const auto colon = credentials->find(':');
  if (colon == std::string::npos) return false;
  return sameInConstantTime(std::string_view(*credentials).substr(colon + 1), token);
}

bool reachesOnlyThisMachine(const boost::asio::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return address.to_v6().to_v4().is_loopback();
  }
  return address.is_loopback();
}

bool servesPagesInPlainTo(const boost::asio::ip::address& sender, bool allowPlainHttp) {
  return allowPlainHttp || reachesOnlyThisMachine(sender);
}
