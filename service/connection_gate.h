#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/asio/ip/address.hpp>

// Counts the connections being served, in all and per peer address. At `limit` the server stops
// accepting until one ends. A peer at `perAddressLimit` has its further connections wait their
// turn, without taking any of the `limit`, so that one address cannot hold every connection;
// beyond `limit` waiting, its connections are refused. Connections may end on the store's
// threads, hence the lock.
class ConnectionGate {
 public:
  ConnectionGate(std::size_t limit, std::size_t perAddressLimit);

  // Takes a connection from `peer`: calls `serve` now when the peer has room, or later, from the
  // call to leave() that makes room, when it has to wait. False, with `serve` dropped, when the
  // peer has as many waiting as the server serves at once.
  bool admit(const boost::asio::ip::address& peer, std::function<void()> serve);
  // A served connection from `peer` ends: the peer's first waiting one takes its place.
  void leave(const boost::asio::ip::address& peer);
  // Has `resume` called, at once or when a connection ends, once fewer than `limit` are served;
  // each listener that waits is resumed.
  void waitForRoom(std::function<void()> resume);
  // The server goes away: nothing is resumed or served any more.
  void close();

 private:
  struct Peer {
    std::size_t served = 0;
    std::deque<std::function<void()>> waiting;
  };

  std::mutex mutex_;
  const std::size_t limit_;
  const std::size_t perAddressLimit_;
  std::size_t served_ = 0;
  std::map<boost::asio::ip::address, Peer> peers_;
  std::vector<std::function<void()>> resume_;
};

// A connection admitted by a gate, until it goes.
class GatePass {
 public:
  GatePass() = default;
  GatePass(std::shared_ptr<ConnectionGate> gate, const boost::asio::ip::address& peer)
      : gate_(std::move(gate)), peer_(peer) {}
  GatePass(GatePass&&) = default;
  GatePass& operator=(GatePass&&) = delete;
  ~GatePass() {
    if (gate_) gate_->leave(peer_);
  }

 private:
  std::shared_ptr<ConnectionGate> gate_;
  boost::asio::ip::address peer_;
};
