/*
 * Plays the opening of an X client just far enough to learn whether the server lets it in. The
 * display name is split into host and number, these choose a local socket or a TCP port, and the
 * peer actually reached decides which authority entry supplies the cookie. Then the set-up request
 * goes out and one byte of the answer is read. Connecting, sending and receiving share one
 * deadline, so a slow step leaves less time for the rest.
 */
#include "platform/display/x11_display.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <optional>

#include "platform/display/x11_authority.h"

namespace platform {
namespace {

constexpr int kFirstTcpPort = 6000;
constexpr int kLastTcpPort = 65535;
constexpr std::size_t kMaximumDisplayDigits = 5;
constexpr char kLocalSocketFolder[] = "/tmp/.X11-unix/X";
constexpr char kCookieName[] = "MIT-MAGIC-COOKIE-1";
// Announces the order of the numbers that follow, so it has to agree with appendNumber.
constexpr char kLeastSignificantByteFirst = 'l';
constexpr std::uint16_t kProtocolMajorVersion = 11;
constexpr std::uint16_t kProtocolMinorVersion = 0;
constexpr unsigned char kSetupSucceeded = 1;

struct DisplayName {
  std::string host;  // empty or "unix" for the local socket
  int number;
};

// The last colon splits the name, so the host may hold colons itself: "::1:0" gives host "::1" and
// number 0. The dot is sought only after that colon, which ignores dots in the host and drops the
// screen: "a.b:10.0" gives number 10.
std::optional<DisplayName> parseDisplayName(const std::string& display) {
  const auto colon = display.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  const auto dot = display.find('.', colon);
  const std::string number =
      display.substr(colon + 1, dot == std::string::npos ? dot : dot - colon - 1);
  // At most five digits keep std::stoi within int, and digits alone keep it from throwing or
  // returning a negative number.
  if (number.empty() || number.size() > kMaximumDisplayDigits ||
      number.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return DisplayName{display.substr(0, colon), std::stoi(number)};
}

std::optional<SocketConnection> connectTo(const DisplayName& name, Deadline deadline) {
  if (name.host.empty() || name.host == "unix") {
    const std::string path = kLocalSocketFolder + std::to_string(name.number);
    if (auto connection = SocketConnection::toUnixSocket(path, false, deadline)) return connection;
    return SocketConnection::toUnixSocket(path, true, deadline);
  }
  // Display 59535 is the last one with a port, 65535.
  if (kFirstTcpPort + name.number > kLastTcpPort) return std::nullopt;
  return SocketConnection::toTcpPort(name.host, kFirstTcpPort + name.number, deadline);
}

std::string bytesOf(const void* address, std::size_t size) {
  return std::string(static_cast<const char*>(address), size);
}

std::string hostName() {
  std::array<char, 256> name{};
  // The last byte is held back and stays zero, so the name is terminated even when it fills the
  // rest.
  if (gethostname(name.data(), name.size() - 1) != 0) return {};
  return name.data();
}

// The authority entry's family and address for a connection, as the X client library derives
// them from the peer: a local socket or a loopback address stands for this host by its name.
std::pair<X11AuthorityFamily, std::string> authorityAddress(const sockaddr_storage& peer) {
  if (peer.ss_family == AF_INET) {
    const in_addr& address = reinterpret_cast<const sockaddr_in&>(peer).sin_addr;
    if (address.s_addr != htonl(INADDR_LOOPBACK)) {
      return {X11AuthorityFamily::Internet, bytesOf(&address, sizeof(address))};
    }
  } else if (peer.ss_family == AF_INET6) {
    const in6_addr& address = reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&address)) {
      // An IPv4 peer seen through an IPv6 socket counts as IPv4; its address is the last four of
      // the sixteen bytes. The loopback constant needs its length spelled out because it contains
      // zero bytes.
      const std::string mapped = bytesOf(address.s6_addr + 12, 4);
      if (mapped != bytesOf("\x7f\0\0\1", 4)) return {X11AuthorityFamily::Internet, mapped};
    } else if (!IN6_IS_ADDR_LOOPBACK(&address)) {
      return {X11AuthorityFamily::Internet6, bytesOf(&address, sizeof(address))};
    }
  }
  return {X11AuthorityFamily::Local, hostName()};
}

void appendNumber(std::string& request, std::uint16_t value) {
  request += static_cast<char>(value & 0xff);
  request += static_cast<char>(value >> 8);
}

void appendPadded(std::string& request, const std::string& bytes) {
  request += bytes;
  // The outer remainder turns a padding of four into none: 18 bytes get two zeros, 16 bytes get
  // none.
  request.append((4 - bytes.size() % 4) % 4, '\0');
}

// The client's connection set-up: byte order, protocol version, then the credential's name and
// data, each padded to four bytes.
std::string setupRequest(const std::optional<std::string>& cookie) {
  const std::string name = cookie ? kCookieName : "";
  const std::string data = cookie.value_or("");
  std::string request;
  request += kLeastSignificantByteFirst;
  request += '\0';
  appendNumber(request, kProtocolMajorVersion);
  appendNumber(request, kProtocolMinorVersion);
  // The lengths count the bytes before padding. Without a cookie both are zero and the request is
  // 12 bytes long; with a 16-byte cookie it is 12 + 20 + 16 = 48.
  appendNumber(request, static_cast<std::uint16_t>(name.size()));
  appendNumber(request, static_cast<std::uint16_t>(data.size()));
  request.append(2, '\0');
  appendPadded(request, name);
  appendPadded(request, data);
  return request;
}

}  // namespace

bool x11DisplayAcceptsClient(const std::string& display, const std::filesystem::path& authorityFile,
                             Deadline deadline) {
  const auto name = parseDisplayName(display);
  if (!name) return false;
  const auto connection = connectTo(*name, deadline);
  if (!connection) return false;
  const auto [family, address] = authorityAddress(connection->peer());
  // The number is written out afresh, so display ":00" looks for an entry for "0".
  const auto cookie = findX11Cookie(authorityFile, family, address, std::to_string(name->number));
  if (!connection->sendAll(setupRequest(cookie), deadline)) return false;
  // The server's first byte tells success from failure or a demand for more authentication.
  const auto answer = connection->receive(1, deadline);
  return answer && static_cast<unsigned char>(answer->front()) == kSetupSucceeded;
}

}  // namespace platform
