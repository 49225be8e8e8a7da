#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

// What the scripted server does once it has read a whole request, one step after another.
// Without a closing step (reset, hold, drip) it ends by closing the connection in order.
struct ServerStep {
  enum class Kind { send, repeat, pause, waitUntil, reset, hold, drip };
  Kind kind = Kind::send;
  std::string bytes;
  std::size_t times = 0;
  std::chrono::milliseconds interval{0};
  std::function<bool()> condition;
};

ServerStep sendBytes(std::string bytes);
// Sends `piece` `times` times over, without holding the whole in memory; kUntilPeerLeaves goes
// on until the peer goes away.
inline constexpr std::size_t kUntilPeerLeaves = static_cast<std::size_t>(-1);
ServerStep sendRepeated(std::string piece, std::size_t times);
ServerStep pauseFor(std::chrono::milliseconds interval);
// Waits (at most ten seconds) until `condition` holds, e.g. until the client stored a piece.
ServerStep waitUntil(std::function<bool()> condition);
// Aborts the connection: the peer sees a reset, not an orderly end.
ServerStep resetConnection();
// Keeps the connection open and silent until the peer closes it.
ServerStep holdOpen();
// Sends `bytes` one byte at a time, over and over, until the peer goes away.
ServerStep dripForever(std::string bytes, std::chrono::milliseconds interval);

// A loopback HTTP peer on an ephemeral port that records every request it receives (header
// and Content-Length bytes of body) and answers each connection with the same script. Runs on
// a thread of its own until destroyed.
class ScriptedHttpServer {
 public:
  explicit ScriptedHttpServer(std::vector<ServerStep> script,
                              const std::string& address = "127.0.0.1");
  ~ScriptedHttpServer();
  ScriptedHttpServer(const ScriptedHttpServer&) = delete;
  ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

  boost::asio::ip::tcp::endpoint endpoint() const { return endpoint_; }
  // "address:port", with an IPv6 address in brackets: the form the client's `url` takes.
  std::string url() const;
  // The requests received so far, each as the bytes read, in order of arrival.
  std::vector<std::string> requests() const;

 private:
  class Session;
  void accept();
  void record(std::string request);

  std::vector<ServerStep> script_;
  boost::asio::io_context eventLoop_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::ip::tcp::endpoint endpoint_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};
