#pragma once

#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

#include <boost/asio/any_io_executor.hpp>

// The service's log, a line per exchange, written from any of the threads that serve connections
// and put out on the event loop's thread. A line goes out once the loop has run what was ready
// before it, with the lines written meanwhile and one flush for all: a busy service pays one
// flush for many lines, an idle one shows each line at once.
class LogLines {
 public:
  // Without `out`, lines go nowhere.
  LogLines(boost::asio::any_io_executor loop, std::ostream* out);

  void write(std::string_view line);

 private:
  struct Output {
    std::ostream* out;
    std::mutex mutex;
    // Lines written and not yet put out; a put-out is on its way while there are any.
    std::string pending;
  };

  boost::asio::any_io_executor loop_;
  // Shared with the pending put-out, which may run after the server that wrote the line is gone.
  std::shared_ptr<Output> output_;
};
