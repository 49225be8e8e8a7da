#include "service/connection_loops.h"

ConnectionLoops::ConnectionLoops(boost::asio::io_context& own, std::size_t count) : own_(own) {
  for (std::size_t i = 1; i < count; ++i) {
    auto& loop = *loops_.emplace_back(std::make_unique<Loop>());
    loop.thread = std::thread([&loop] { loop.context.run(); });
  }
}

ConnectionLoops::~ConnectionLoops() { stop(); }

void ConnectionLoops::stop() {
  for (const auto& loop : loops_) loop->context.stop();
  for (const auto& loop : loops_) {
    if (loop->thread.joinable()) loop->thread.join();
  }
}

boost::asio::io_context& ConnectionLoops::next() {
  const std::size_t turn = next_;
  next_ = (next_ + 1) % (loops_.size() + 1);
  return turn == 0 ? own_ : loops_[turn - 1]->context;
}
