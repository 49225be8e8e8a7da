#include <windows.h>

#include <array>
#include <mutex>
#include <thread>

#include "service/input_close_watch.h"

// Windows reads an anonymous pipe only synchronously, so a thread of its own waits on it. The
// thread is left to the process's end: a read that never returns cannot be joined, so the watch
// only unhooks the event loop from it when it goes or is cancelled.
class InputCloseWatch::Reader {
 public:
  explicit Reader(boost::asio::io_context& eventLoop) : hook_(std::make_shared<Hook>(&eventLoop)) {
    std::thread([hook = hook_] {
      const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
      std::array<char, 256> dropped;
      DWORD read = 0;
      while (ReadFile(input, dropped.data(), static_cast<DWORD>(dropped.size()), &read, nullptr) &&
             read > 0) {
      }
      const std::lock_guard<std::mutex> lock(hook->mutex);
      if (hook->eventLoop != nullptr) hook->eventLoop->stop();
    }).detach();
  }

  ~Reader() { cancel(); }

  void cancel() {
    const std::lock_guard<std::mutex> lock(hook_->mutex);
    hook_->eventLoop = nullptr;
  }

 private:
  struct Hook {
    explicit Hook(boost::asio::io_context* loop) : eventLoop(loop) {}
    std::mutex mutex;
    boost::asio::io_context* eventLoop;
  };

  std::shared_ptr<Hook> hook_;
};

InputCloseWatch::InputCloseWatch(boost::asio::io_context& eventLoop)
    : reader_(std::make_unique<Reader>(eventLoop)) {}

InputCloseWatch::~InputCloseWatch() = default;

void InputCloseWatch::cancel() { reader_->cancel(); }
