#include "service/input_close_watch.h"

#include <unistd.h>

#include <array>

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>

class InputCloseWatch::Reader {
 public:
  explicit Reader(boost::asio::io_context& eventLoop)
      : eventLoop_(eventLoop), input_(eventLoop, dup(STDIN_FILENO)) {
    readMore();
  }

  void cancel() {
    boost::system::error_code ignored;
    input_.cancel(ignored);
  }

 private:
  void readMore() {
    input_.async_read_some(boost::asio::buffer(dropped_),
                           [this](const boost::system::error_code& error, std::size_t) {
                             if (error == boost::asio::error::operation_aborted) return;
                             if (error) return eventLoop_.stop();
                             readMore();
                           });
  }

  boost::asio::io_context& eventLoop_;
  boost::asio::posix::stream_descriptor input_;
  std::array<char, 256> dropped_{};
};

InputCloseWatch::InputCloseWatch(boost::asio::io_context& eventLoop)
    : reader_(std::make_unique<Reader>(eventLoop)) {}

InputCloseWatch::~InputCloseWatch() = default;

void InputCloseWatch::cancel() { reader_->cancel(); }
