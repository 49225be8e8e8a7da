#include "tests/platform/display/fake_display_server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

#include "platform/display/socket_connection.h"

namespace {

constexpr int kBacklog = 8;

// Waits until `fd` can be read or the stop pipe has been written; true for `fd`.
bool readable(int fd, int stop) {
  pollfd waiters[] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
  return poll(waiters, 2, -1) > 0 && (waiters[1].revents & POLLIN) == 0;
}

}  // namespace

std::unique_ptr<FakeDisplayServer> FakeDisplayServer::onLoopbackPort(Answer answer) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(listener);
    throw std::runtime_error("no loopback port");
  }
  socklen_t length = sizeof(address);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::unique_ptr<FakeDisplayServer> server(new FakeDisplayServer(listener, std::move(answer)));
  server->port_ = ntohs(address.sin_port);
  return server;
}

std::unique_ptr<FakeDisplayServer> FakeDisplayServer::onUnixSocket(const std::string& path,
                                                                   bool abstractName,
                                                                   Answer answer) {
  const auto address = platform::unixSocketAddress(path, abstractName);
  if (!address) return nullptr;
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (bind(listener, reinterpret_cast<const sockaddr*>(&address->address), address->length) != 0) {
    close(listener);
    return nullptr;
  }
  return std::unique_ptr<FakeDisplayServer>(new FakeDisplayServer(listener, std::move(answer)));
}

FakeDisplayServer::FakeDisplayServer(int listener, Answer answer)
    : listener_(listener), answer_(std::move(answer)) {
  if (listen(listener_, kBacklog) != 0 || pipe2(stopPipe_, O_CLOEXEC) != 0) {
    throw std::runtime_error("fake display server cannot listen");
  }
  thread_ = std::thread([this] { serve(); });
}

FakeDisplayServer::~FakeDisplayServer() {
  const char stop = 0;
  [[maybe_unused]] const auto written = write(stopPipe_[1], &stop, 1);
  thread_.join();
  close(stopPipe_[0]);
  close(stopPipe_[1]);
  close(listener_);
}

std::vector<std::string> FakeDisplayServer::requests() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void FakeDisplayServer::serve() {
  std::vector<int> clients;
  while (readable(listener_, stopPipe_[0])) {
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    clients.push_back(client);
    if (!answer_) {
      shutdown(client, SHUT_RDWR);
      continue;
    }
    // Clients here send their whole first message at once.
    char request[512];
    if (!readable(client, stopPipe_[0])) break;
    const ssize_t received = read(client, request, sizeof(request));
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      requests_.emplace_back(request, received > 0 ? static_cast<std::size_t>(received) : 0);
    }
    if (!answer_->empty()) {
      [[maybe_unused]] const auto sent =
          send(client, answer_->data(), answer_->size(), MSG_NOSIGNAL);
    }
  }
  for (const int client : clients) close(client);
}
