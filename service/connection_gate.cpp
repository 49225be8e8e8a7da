#include "service/connection_gate.h"

#include <utility>

ConnectionGate::ConnectionGate(std::size_t limit, std::size_t perAddressLimit)
    : limit_(limit), perAddressLimit_(perAddressLimit) {}

bool ConnectionGate::admit(const boost::asio::ip::address& peer, std::function<void()> serve) {
  {
    std::lock_guard lock(mutex_);
    Peer& known = peers_[peer];
    if (known.served >= perAddressLimit_) {
      if (known.waiting.size() >= limit_) return false;
      known.waiting.push_back(std::move(serve));
      return true;
    }
    ++known.served;
    ++served_;
  }
  serve();
  return true;
}

void ConnectionGate::leave(const boost::asio::ip::address& peer) {
  std::function<void()> next;
  std::vector<std::function<void()>> resume;
  {
    std::lock_guard lock(mutex_);
    const auto known = peers_.find(peer);
    if (known->second.waiting.empty()) {
      --served_;
      if (--known->second.served == 0) peers_.erase(known);
      resume.swap(resume_);
    } else {
      // The waiting connection takes over the place, so the counts stay as they are.
      next = std::move(known->second.waiting.front());
      known->second.waiting.pop_front();
    }
  }
  if (next) next();
  for (const auto& listener : resume) listener();
}

void ConnectionGate::waitForRoom(std::function<void()> resume) {
  {
    std::lock_guard lock(mutex_);
    if (served_ >= limit_) {
      resume_.push_back(std::move(resume));
      return;
    }
  }
  resume();
}

void ConnectionGate::close() {
  std::lock_guard lock(mutex_);
  resume_.clear();
  for (auto& [address, peer] : peers_) peer.waiting.clear();
}
