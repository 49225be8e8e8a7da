#pragma once

#include <array>

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>

// Stops an event loop once the process's standard input reaches its end: a service started for
// one run by a launcher that holds the other end of that pipe ends with the launcher, however
// the launcher ends. What arrives on the input is read and dropped.
class InputCloseWatch {
 public:
  explicit InputCloseWatch(boost::asio::io_context& eventLoop);
  // Stops watching, for a loop that is to end by itself.
  void cancel();

 private:
  void readMore();

  boost::asio::io_context& eventLoop_;
  boost::asio::posix::stream_descriptor input_;
  std::array<char, 256> dropped_{};
};
