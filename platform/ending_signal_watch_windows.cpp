// Without the old Winsock, which would stand in the way of the one asio brings in.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <mutex>
#include <utility>

#include <boost/asio/post.hpp>

#include "platform/ending_signal_watch.h"

namespace platform {
namespace {

// The status the system's own handler ends a console program with on these events.
constexpr UINT kControlCExit = 0xC000013A;

struct ConsoleWatch {
  ConsoleWatch(boost::asio::io_context& eventLoop, std::function<void()> cleanUp)
      : eventLoop(eventLoop), cleanUp(std::move(cleanUp)) {}

  boost::asio::io_context& eventLoop;
  std::function<void()> cleanUp;
  bool watching = true;
  bool caught = false;
};

// The system calls console handlers without a context of their own: the live watch is found
// here, under the lock, by the thread the system starts for each event.
std::mutex liveWatchMutex;
std::shared_ptr<ConsoleWatch> liveWatch;

[[noreturn]] void endProcess(ConsoleWatch& state) {
  state.cleanUp();
  ExitProcess(kControlCExit);
}

BOOL WINAPI onConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  {
    const std::lock_guard lock(liveWatchMutex);
    if (!liveWatch) return FALSE;
    liveWatch->caught = true;
    boost::asio::post(liveWatch->eventLoop, [state = liveWatch] {
      const std::lock_guard lock(liveWatchMutex);
      if (state->watching) endProcess(*state);
    });
  }
  // The event loop's thread ends the process; returning would let the system end it at once
  // when the console closes.
  Sleep(INFINITE);
  return TRUE;
}

}  // namespace

struct EndingSignalWatch::State : ConsoleWatch {
  using ConsoleWatch::ConsoleWatch;
};

EndingSignalWatch::EndingSignalWatch(boost::asio::io_context& eventLoop,
                                     std::function<void()> cleanUp)
    : state_(std::make_shared<State>(eventLoop, std::move(cleanUp))) {
  const std::lock_guard lock(liveWatchMutex);
  liveWatch = state_;
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

EndingSignalWatch::~EndingSignalWatch() {
  const std::lock_guard lock(liveWatchMutex);
  SetConsoleCtrlHandler(onConsoleEvent, FALSE);
  liveWatch.reset();
  state_->watching = false;
  if (state_->caught) endProcess(*state_);
}

}  // namespace platform
