#pragma once

#include <memory>

#include <boost/asio/io_context.hpp>

// Stops an event loop once the process's standard input reaches its end: a service started for
// one run by a launcher that holds the other end of that pipe ends with the launcher, however
// the launcher ends. What arrives on the input is read and dropped.
class InputCloseWatch {
 public:
  explicit InputCloseWatch(boost::asio::io_context& eventLoop);
  ~InputCloseWatch();
  // Stops watching, for a loop that is to end by itself.
  void cancel();

 private:
  // The system's own way to wait for the input's end.
  class Reader;
  std::unique_ptr<Reader> reader_;
};
