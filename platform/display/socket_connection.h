#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The moment by which a display check must have its answer.
using Deadline = std::chrono::steady_clock::time_point;

struct UnixSocketAddress {
  sockaddr_un address;
  socklen_t length;
};

// The address of the Unix socket at the file `path`, or with `abstractName` of the socket of
// that name in Linux's abstract namespace; null when the name is empty or too long.
std::optional<UnixSocketAddress> unixSocketAddress(const std::string& path, bool abstractName);

// A connected stream socket, closed with the object. No call waits past its deadline.
class SocketConnection {
 public:
  // Null when nobody accepts before the deadline. `abstractName` as for unixSocketAddress.
  static std::optional<SocketConnection> toUnixSocket(const std::string& path, bool abstractName,
                                                      Deadline deadline);
  // Tries the addresses of `host` in turn; null when none accepts before the deadline.
  static std::optional<SocketConnection> toTcpPort(const std::string& host, int port,
                                                   Deadline deadline);

  SocketConnection(SocketConnection&& other) noexcept;
  SocketConnection& operator=(SocketConnection&&) = delete;
  ~SocketConnection();

  // The address the socket is connected to.
  const sockaddr_storage& peer() const { return peer_; }

  // False when not every byte could be sent before the deadline.
  bool sendAll(std::string_view bytes, Deadline deadline) const;
  // Exactly `count` bytes; null when the peer fails, closes or is still silent at the deadline.
  std::optional<std::string> receive(std::size_t count, Deadline deadline) const;

 private:
  SocketConnection(int fd, const sockaddr* peer, socklen_t peerLength);
  static std::optional<SocketConnection> connectTo(const sockaddr* address, socklen_t length,
                                                   Deadline deadline);

  int fd_;
  sockaddr_storage peer_{};
};

}  // namespace platform
