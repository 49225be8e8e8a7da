#include "service/input_close_watch.h"

#include <unistd.h>

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>

InputCloseWatch::InputCloseWatch(boost::asio::io_context& eventLoop)
    : eventLoop_(eventLoop), input_(eventLoop, dup(STDIN_FILENO)) {
  readMore();
}

void InputCloseWatch::cancel() {
  boost::system::error_code ignored;
  input_.cancel(ignored);
}

void InputCloseWatch::readMore() {
  input_.async_read_some(boost::asio::buffer(dropped_),
                         [this](const boost::system::error_code& error, std::size_t) {
                           if (error == boost::asio::error::operation_aborted) return;
                           if (error) return eventLoop_.stop();
                           readMore();
                         });
}
