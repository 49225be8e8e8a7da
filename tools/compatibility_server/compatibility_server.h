#pragma once

#include <ostream>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "tools/compatibility_server/answer_policy.h"

// The reference compatibility server: accepts connections on `endpoint` (port 0 picks a free
// one), reads each HTTP request whole and answers it by `policy`, one request per connection.
// Runs while the caller runs `eventLoop`; writes one line per request to `log` when given.
class CompatibilityServer {
 public:
  CompatibilityServer(boost::asio::io_context& eventLoop,
                      const boost::asio::ip::tcp::endpoint& endpoint, AnswerPolicy policy,
                      std::ostream* log = nullptr);
  CompatibilityServer(const CompatibilityServer&) = delete;
  CompatibilityServer& operator=(const CompatibilityServer&) = delete;

  // The address and port the server listens on.
  boost::asio::ip::tcp::endpoint endpoint() const;
  // Stops accepting; exchanges under way run to their end.
  void stop();

 private:
  void accept();

  boost::asio::ip::tcp::acceptor acceptor_;
  AnswerPolicy policy_;
  std::ostream* log_;
};
