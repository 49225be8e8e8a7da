#include "service/log_lines.h"

#include <boost/asio/post.hpp>

LogLines::LogLines(boost::asio::any_io_executor loop, std::ostream* out)
    : loop_(std::move(loop)), output_(std::make_shared<Output>(Output{out})) {}

void LogLines::write(std::string_view line) {
  if (output_->out == nullptr) return;
  *output_->out << line << '\n';
  if (output_->flushPending) return;
  output_->flushPending = true;
  boost::asio::post(loop_, [output = output_] {
    output->flushPending = false;
    output->out->flush();
  });
}
