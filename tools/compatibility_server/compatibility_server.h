#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "tools/compatibility_server/answer_policy.h"
#include "tools/compatibility_server/compatibility_rules.h"

class ReportStore;

struct ServiceOptions {
  AnswerPolicy policy = AnswerPolicy::assess;
  // Where answered reports are kept, and what the pages show; nothing is kept without one.
  ReportStore* store = nullptr;
  // With a token, pages and exports need "Authorization: Bearer <token>"; submissions never.
  std::optional<std::string> pageToken;
};

// The compatibility service: accepts connections on `endpoint` (port 0 picks a free one), reads
// each HTTP request whole and answers it by `options.policy`, one request per connection,
// judging reports by `rules`. With a store, a report is answered only once it is kept. Runs
// while the caller runs `eventLoop`; writes one line per request to `log` when given.
class CompatibilityServer {
 public:
  CompatibilityServer(boost::asio::io_context& eventLoop,
                      const boost::asio::ip::tcp::endpoint& endpoint,
                      std::shared_ptr<const CompatibilityRules> rules, ServiceOptions options,
                      std::ostream* log = nullptr);
  CompatibilityServer(const CompatibilityServer&) = delete;
  CompatibilityServer& operator=(const CompatibilityServer&) = delete;

  // The address and port the server listens on.
  boost::asio::ip::tcp::endpoint endpoint() const;
  // Stops accepting; exchanges under way run to their end.
  void stop();
  // Judges the requests read from now on by `rules`; call it on the event loop's thread.
  void replaceRules(std::shared_ptr<const CompatibilityRules> rules);

 private:
  void accept();

  boost::asio::ip::tcp::acceptor acceptor_;
  std::shared_ptr<const CompatibilityRules> rules_;
  ServiceOptions options_;
  std::ostream* log_;
};
