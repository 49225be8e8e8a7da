#include "service/log_lines.h"

#include <boost/asio/post.hpp>

LogLines::LogLines(boost::asio::any_io_executor loop, std::ostream* out)
    : loop_(std::move(loop)), output_(std::make_shared<Output>()) {
  output_->out = out;
}

void LogLines::write(std::string_view line) {
  if (output_->out == nullptr) return;
  {
    std::lock_guard lock(output_->mutex);
    const bool putOutPending = !output_->pending.empty();
    output_->pending.append(line).push_back('\n');
    if (putOutPending) return;
  }
  boost::asio::post(loop_, [output = output_] {
    std::string lines;
    {
      std::lock_guard lock(output->mutex);
      lines.swap(output->pending);
    }
    output->out->write(lines.data(), static_cast<std::streamsize>(lines.size()));
    output->out->flush();
  });
}
