#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A display server stand-in, on a thread of its own until destroyed. It accepts every client,
// keeps what each sends first and answers with fixed bytes (nothing at all for a silent
// server, or at once hangs up when there is no answer), then holds the connection open.
class FakeDisplayServer {
 public:
  using Answer = std::optional<std::string>;

  // On a loopback TCP port of its own.
  static std::unique_ptr<FakeDisplayServer> onLoopbackPort(Answer answer);
  // On a Unix socket: the file `path`, or with `abstractName` that name in the abstract
  // namespace. Null when the address is taken.
  static std::unique_ptr<FakeDisplayServer> onUnixSocket(const std::string& path, bool abstractName,
                                                         Answer answer);

  ~FakeDisplayServer();
  FakeDisplayServer(const FakeDisplayServer&) = delete;
  FakeDisplayServer& operator=(const FakeDisplayServer&) = delete;

  int port() const { return port_; }
  // What the clients sent first, in the order they connected.
  std::vector<std::string> requests() const;

 private:
  FakeDisplayServer(int listener, Answer answer);
  void serve();

  int listener_;
  int stopPipe_[2];
  int port_ = 0;
  Answer answer_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};
