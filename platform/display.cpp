#include "platform/display.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace platform {
namespace {

constexpr int kConnectTimeoutMs = 2000;
constexpr int kFirstX11TcpPort = 6000;
constexpr int kLastTcpPort = 65535;

class SocketHandle {
 public:
  explicit SocketHandle(int fd) : fd_(fd) {}
  ~SocketHandle() {
    if (fd_ >= 0) close(fd_);
  }
  SocketHandle(const SocketHandle&) = delete;
  SocketHandle& operator=(const SocketHandle&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

bool connectsTo(const sockaddr* address, socklen_t length, int family) {
  SocketHandle socketHandle(socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (socketHandle.get() < 0) return false;
  if (connect(socketHandle.get(), address, length) == 0) return true;
  if (errno != EINPROGRESS) return false;
  pollfd waiter{socketHandle.get(), POLLOUT, 0};
  if (poll(&waiter, 1, kConnectTimeoutMs) != 1) return false;
  int error = 0;
  socklen_t errorLength = sizeof(error);
  getsockopt(socketHandle.get(), SOL_SOCKET, SO_ERROR, &error, &errorLength);
  return error == 0;
}

bool unixSocketAccepts(const std::string& path, bool abstractName) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstractName ? 1 : 0;
  if (path.size() + offset >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const auto length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + 1);
  return connectsTo(reinterpret_cast<const sockaddr*>(&address), length, AF_UNIX);
}

bool tcpPortAccepts(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool accepted = false;
  for (addrinfo* entry = found; entry != nullptr && !accepted; entry = entry->ai_next) {
    accepted = connectsTo(entry->ai_addr, entry->ai_addrlen, entry->ai_family);
  }
  freeaddrinfo(found);
  return accepted;
}

// DISPLAY is "[host]:number[.screen]"; an empty host or "unix" means the local socket.
bool x11DisplayAccepts(const std::string& display) {
  const auto colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
  if (host.empty() || host == "unix") {
    const std::string path = "/tmp/.X11-unix/X" + number;
    return unixSocketAccepts(path, false) || unixSocketAccepts(path, true);
  }
  const int displayNumber = std::atoi(number.substr(0, 5).c_str());
  if (number.size() > 5 || kFirstX11TcpPort + displayNumber > kLastTcpPort) return false;
  return tcpPortAccepts(host, kFirstX11TcpPort + displayNumber);
}

bool waylandDisplayAccepts(const std::string& display) {
  if (display.front() == '/') return unixSocketAccepts(display, false);
  const auto runtimeDirectory = environment("XDG_RUNTIME_DIR");
  return runtimeDirectory && unixSocketAccepts(*runtimeDirectory + "/" + display, false);
}

}  // namespace

bool displayReachable() {
  const auto qtPlatform = environment("QT_QPA_PLATFORM");
  const bool needsDesktop =
      !qtPlatform || qtPlatform->starts_with("xcb") || qtPlatform->starts_with("wayland");
  if (!needsDesktop) return true;
  if (const auto wayland = environment("WAYLAND_DISPLAY");
      wayland && waylandDisplayAccepts(*wayland))
    return true;
  const auto x11 = environment("DISPLAY");
  return x11 && x11DisplayAccepts(*x11);
}

}  // namespace platform
