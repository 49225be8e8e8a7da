#pragma once

#include <memory>
#include <ostream>
#include <string_view>

#include <boost/asio/any_io_executor.hpp>

// The service's log, a line per exchange, written on the event loop's thread. A line goes to the
// stream at once and is flushed once the loop has run what was ready before it: a busy loop pays
// one flush for many lines, an idle one shows each line at once.
class LogLines {
 public:
  // Without `out`, lines go nowhere.
  LogLines(boost::asio::any_io_executor loop, std::ostream* out);

  void write(std::string_view line);

 private:
  struct Output {
    std::ostream* out;
    bool flushPending = false;
  };

  boost::asio::any_io_executor loop_;
  // Shared with the pending flush, which may run after the server that wrote the line is gone.
  std::shared_ptr<Output> output_;
};
