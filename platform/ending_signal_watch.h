#pragma once

#include <functional>
#include <memory>

#include <boost/asio/io_context.hpp>

namespace platform {

// While it lives, a signal that would end the process at once (SIGINT, SIGTERM and SIGHUP left
// to their default action; on Windows Ctrl-C, Ctrl-Break and closing the console) ends it only
// once `cleanUp` has run on the thread that runs `eventLoop`, and then as that signal does, so
// that the parent still sees the process die of it. Signals the process ignores or handles
// itself are left to it. At most one watch lives at a time.
class EndingSignalWatch {
 public:
  EndingSignalWatch(boost::asio::io_context& eventLoop, std::function<void()> cleanUp);
  // Gives the signals back their own action; one caught and not yet acted on runs `cleanUp` and
  // ends the process here.
  ~EndingSignalWatch();
  EndingSignalWatch(const EndingSignalWatch&) = delete;
  EndingSignalWatch& operator=(const EndingSignalWatch&) = delete;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace platform
