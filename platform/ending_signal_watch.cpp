#include "platform/ending_signal_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include <boost/asio/posix/stream_descriptor.hpp>

namespace platform {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// What a signal handler may touch, as lock-free atomics: the write end of the live watch's pipe
// (-1 when none lives), and how many handlers may still be writing to it.
std::atomic<int> signalPipe{-1};
std::atomic<int> handlersWriting{0};

// Hands the signal to the event loop through the pipe; everything else waits for the loop.
void recordSignal(int signal) {
  const int savedErrno = errno;
  ++handlersWriting;
  const int pipe = signalPipe.load();
  const auto number = static_cast<unsigned char>(signal);
  if (pipe >= 0) {
    // A write that fails on a full pipe loses nothing: the pipe already holds a signal.
    [[maybe_unused]] const ssize_t written = ::write(pipe, &number, 1);
  }
  --handlersWriting;
  errno = savedErrno;
}

[[noreturn]] void endBy(int signal) {
  std::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal);
  // Not reached: the default action of every watched signal ends the process.
  std::_Exit(128 + signal);
}

}  // namespace

struct EndingSignalWatch::State {
  State(boost::asio::io_context& eventLoop, std::function<void()> cleanUp)
      : reader(eventLoop), cleanUp(std::move(cleanUp)) {}

  ~State() {
    if (writeEnd >= 0) ::close(writeEnd);
  }

  void watch() {
    int ends[2];
    // Without a pipe every signal keeps its own action, as it has outside the watch.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    reader.assign(ends[0]);
    writeEnd = ends[1];
    signalPipe = writeEnd;
    struct sigaction catching {};
    catching.sa_handler = recordSignal;
    // Restarted, so that no file write or wait of the exchange fails for the interruption.
    catching.sa_flags = SA_RESTART;
    sigemptyset(&catching.sa_mask);
    for (const int signal : kEndingSignals) sigaddset(&catching.sa_mask, signal);
    for (const int signal : kEndingSignals) {
      struct sigaction previous {};
      if (::sigaction(signal, nullptr, &previous) != 0) continue;
      if ((previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_DFL) continue;
      if (::sigaction(signal, &catching, nullptr) == 0) replaced.emplace_back(signal, previous);
    }
  }

  static void awaitSignal(const std::shared_ptr<State>& state) {
    state->reader.async_wait(boost::asio::posix::descriptor_base::wait_read,
                             [weak = std::weak_ptr<State>(state)](const auto& error) {
                               const std::shared_ptr<State> live = weak.lock();
                               if (error || !live) return;
                               if (const std::optional<int> signal = live->takeCaught()) {
                                 live->endProcess(*signal);
                               }
                               awaitSignal(live);
                             });
  }

  std::optional<int> takeCaught() {
    if (!reader.is_open()) return std::nullopt;
    unsigned char number = 0;
    ssize_t got = 0;
    do {
      got = ::read(reader.native_handle(), &number, 1);
    } while (got < 0 && errno == EINTR);
    if (got != 1) return std::nullopt;
    return number;
  }

  // Cleans up while further signals still wait in the pipe, so that none cuts the clean-up short.
  [[noreturn]] void endProcess(int signal) {
    cleanUp();
    giveBack();
    endBy(signal);
  }

  // Restores the actions replaced; once this returns no handler writes to the pipe any more.
  void giveBack() {
    for (const auto& [signal, previous] : replaced) ::sigaction(signal, &previous, nullptr);
    replaced.clear();
    signalPipe = -1;
    // A handler that began on another thread before the store may still hold the descriptor.
    while (handlersWriting != 0) continue;
  }

  boost::asio::posix::stream_descriptor reader;
  int writeEnd = -1;
  std::function<void()> cleanUp;
  std::vector<std::pair<int, struct sigaction>> replaced;
};

EndingSignalWatch::EndingSignalWatch(boost::asio::io_context& eventLoop,
                                     std::function<void()> cleanUp)
    : state_(std::make_shared<State>(eventLoop, std::move(cleanUp))) {
  state_->watch();
  if (state_->reader.is_open()) State::awaitSignal(state_);
}

EndingSignalWatch::~EndingSignalWatch() {
  state_->giveBack();
  if (const std::optional<int> signal = state_->takeCaught()) {
    state_->cleanUp();
    endBy(*signal);
  }
}

}  // namespace platform
