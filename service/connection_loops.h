#pragma once

#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

// The event loops that serve the connections, in turn: the server's own and, beyond the first,
// loops on threads of their own. The system sends and receives on the thread that asks it to, at
// a cost near a third of judging's: on a machine of many cores, one thread for every connection
// would bound the service.
class ConnectionLoops {
 public:
  // `count` loops in all, at least the server's own.
  ConnectionLoops(boost::asio::io_context& own, std::size_t count);
  // Stops the loops of its own and drops what they had still to do.
  ~ConnectionLoops();
  // Stops the loops of its own; what is handed to them from now on waits, never to run, until
  // the object goes.
  void stop();
  ConnectionLoops(const ConnectionLoops&) = delete;
  ConnectionLoops& operator=(const ConnectionLoops&) = delete;

  // The loop to serve the next connection; call it on the server's own loop.
  boost::asio::io_context& next();

 private:
  struct Loop {
    boost::asio::io_context context{1};
    // Runs while the server does, between connections too.
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> running =
        boost::asio::make_work_guard(context);
    std::thread thread;
  };

  boost::asio::io_context& own_;
  std::vector<std::unique_ptr<Loop>> loops_;
  std::size_t next_ = 0;
};
