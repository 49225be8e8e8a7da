#include "platform/display/socket_connection.h"

#include <netdb.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace platform {
namespace {

int millisecondsLeft(Deadline deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// True once `events` can be handled on `fd`; false at the deadline.
bool waitFor(int fd, short events, Deadline deadline) {
  pollfd waiter{fd, events, 0};
  for (;;) {
    const int ready = poll(&waiter, 1, millisecondsLeft(deadline));
    if (ready == 1) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

struct AddressListDeleter {
  void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

}  // namespace

std::optional<UnixSocketAddress> unixSocketAddress(const std::string& path, bool abstractName) {
  UnixSocketAddress socket{};
  socket.address.sun_family = AF_UNIX;
  // An abstract name starts with a NUL byte and, unlike a file name, has no terminating one.
  const std::size_t offset = abstractName ? 1 : 0;
  if (path.empty() || path.size() + offset >= sizeof(socket.address.sun_path)) return std::nullopt;
  std::memcpy(socket.address.sun_path + offset, path.data(), path.size());
  socket.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() +
                                         (abstractName ? 0 : 1));
  return socket;
}

SocketConnection::SocketConnection(int fd, const sockaddr* peer, socklen_t peerLength) : fd_(fd) {
  std::memcpy(&peer_, peer, std::min<std::size_t>(peerLength, sizeof(peer_)));
}

SocketConnection::SocketConnection(SocketConnection&& other) noexcept
    : fd_(other.fd_), peer_(other.peer_) {
  other.fd_ = -1;
}

SocketConnection::~SocketConnection() {
  if (fd_ >= 0) close(fd_);
}

std::optional<SocketConnection> SocketConnection::connectTo(const sockaddr* address,
                                                            socklen_t length, Deadline deadline) {
  const int fd = socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  SocketConnection connection(fd, address, length);
  if (connect(fd, address, length) == 0) return connection;
  if (errno != EINPROGRESS || !waitFor(fd, POLLOUT, deadline)) return std::nullopt;
  int error = 0;
  socklen_t errorLength = sizeof(error);
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) != 0 || error != 0) {
    return std::nullopt;
  }
  return connection;
}

std::optional<SocketConnection> SocketConnection::toUnixSocket(const std::string& path,
                                                               bool abstractName,
                                                               Deadline deadline) {
  const auto address = unixSocketAddress(path, abstractName);
  if (!address) return std::nullopt;
  return connectTo(reinterpret_cast<const sockaddr*>(&address->address), address->length, deadline);
}

std::optional<SocketConnection> SocketConnection::toTcpPort(const std::string& host, int port,
                                                            Deadline deadline) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
    return std::nullopt;
  }
  const std::unique_ptr<addrinfo, AddressListDeleter> addresses(found);
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (auto connection = connectTo(entry->ai_addr, entry->ai_addrlen, deadline)) {
      return connection;
    }
  }
  return std::nullopt;
}

bool SocketConnection::sendAll(std::string_view bytes, Deadline deadline) const {
  while (!bytes.empty()) {
    // A peer that has gone away must not end the process with SIGPIPE.
    const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else if (sent < 0 && errno == EAGAIN) {
      if (!waitFor(fd_, POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

std::optional<std::string> SocketConnection::receive(std::size_t count, Deadline deadline) const {
  std::string bytes(count, '\0');
  std::size_t received = 0;
  while (received < count) {
    const ssize_t read = recv(fd_, bytes.data() + received, count - received, 0);
    if (read > 0) {
      received += static_cast<std::size_t>(read);
    } else if (read < 0 && errno == EINTR) {
      continue;
    } else if (read < 0 && errno == EAGAIN) {
      if (!waitFor(fd_, POLLIN, deadline)) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

}  // namespace platform
