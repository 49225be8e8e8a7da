#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include "service/address_networks.h"
#include "service/answer_policy.h"
#include "service/compatibility_rules.h"
#include "service/connection_loops.h"
#include "service/log_lines.h"

class ReportStore;
class ConnectionGate;
namespace boost::asio::ssl {
class context;
}

struct ServiceOptions {
  AnswerPolicy policy = AnswerPolicy::assess;
  // Where answered reports are kept, and what the pages show; nothing is kept without one.
  ReportStore* store = nullptr;
  // With a token, pages and exports need "Authorization: Bearer <token>"; submissions never.
  std::optional<std::string> pageToken;
  // Names besides loopback ones that pages answer to in a request's Host header.
  std::vector<std::string> pageHosts{};
  // With networks, reports are taken only from senders in them or on loopback.
  std::optional<AddressNetworks> submitFrom{};
  // Connections served at once; more wait in the system's queue until one ends.
  std::size_t connectionLimit = 256;
  // Connections from one address served at once; more from it wait their turn (up to
  // connectionLimit of them, the rest are answered 503) and leave room to other addresses.
  std::size_t connectionsPerAddressLimit = 64;
  // The largest request body taken; a larger one is answered 413 and not read.
  std::uint64_t bodyLimit = 16 * 1024 * 1024;
  // How long a client may take to send its request, and again to take the answer, so that a
  // slow one holds only its own connection.
  std::chrono::milliseconds exchangeTimeLimit = std::chrono::seconds(30);
  // How long a client may take to send the request's head, within exchangeTimeLimit.
  std::chrono::milliseconds headTimeLimit = std::chrono::seconds(10);
  // Reports waiting for the store beyond which new ones are answered 503 at once.
  std::size_t storeQueueLimit = 4096;
  // Days without a report after which a machine shows as stale.
  unsigned staleAfterDays = 30;
  // Whether pages go to other machines over plain HTTP; without it only over TLS, so that
  // neither the token nor the fleet's data cross the network readable.
  bool allowPlainHttp = false;
  // With a context, pages (and submissions) are served over TLS on `tlsEndpoint` as well.
  std::shared_ptr<boost::asio::ssl::context> tlsContext{};
  boost::asio::ip::tcp::endpoint tlsEndpoint{};
  // Threads that judge reports, off the event loop; 0: one per core the service may run on.
  std::size_t judgingThreads = 0;
  // Event loops that serve connections, the caller's among them; 0: one per two cores the
  // service may run on.
  std::size_t connectionLoops = 0;
};

// The compatibility service: accepts connections on `endpoint` (port 0 picks a free one), reads
// each HTTP request whole and answers it by `options.policy`, one request per connection,
// judging reports by `rules` on threads of its own. With a store, a report is answered only once
// it is kept. Runs while the caller runs `eventLoop`, which must outlive it, and serves
// connections on that loop and on loops of its own; the caller's loop runs until the last
// connection has ended. Writes one line per request to `log` when given.
class CompatibilityServer {
 public:
  CompatibilityServer(boost::asio::io_context& eventLoop,
                      const boost::asio::ip::tcp::endpoint& endpoint,
                      std::shared_ptr<const CompatibilityRules> rules, ServiceOptions options,
                      std::ostream* log = nullptr);
  ~CompatibilityServer();
  CompatibilityServer(const CompatibilityServer&) = delete;
  CompatibilityServer& operator=(const CompatibilityServer&) = delete;

  // The address and port the server listens on.
  boost::asio::ip::tcp::endpoint endpoint() const;
  // The address and port it listens on for TLS, when it does.
  std::optional<boost::asio::ip::tcp::endpoint> tlsEndpoint() const;
  // Stops accepting; exchanges under way run to their end.
  void stop();
  // Judges the requests read from now on by `rules`, those being judged by the rules they were
  // read under.
  void replaceRules(std::shared_ptr<const CompatibilityRules> rules);

 private:
  // One port the service listens on: the plain one, and the TLS one when there is one.
  struct Listener {
    Listener(boost::asio::io_context& eventLoop, const boost::asio::ip::tcp::endpoint& endpoint,
             bool secure);
    boost::asio::ip::tcp::acceptor acceptor;
    boost::asio::steady_timer retry;
    const bool secure;
    bool failing = false;
  };

  void accept(Listener& listener);
  // Accepting failed with `error`: logs it, once for a run of failures, and tries again soon.
  void acceptAgainLater(Listener& listener, const boost::system::error_code& error);
  // Serves `socket` when its address has room, later when it has to wait, or refuses it.
  void admit(boost::asio::ip::tcp::socket socket, bool secure);
  void note(const std::string& text);

  boost::asio::io_context& eventLoop_;
  Listener plain_;
  std::optional<Listener> tls_;
  // Read by the connections' loops as they open sessions.
  std::atomic<std::shared_ptr<const CompatibilityRules>> rules_;
  ServiceOptions options_;
  std::shared_ptr<LogLines> log_;
  std::shared_ptr<ConnectionGate> gate_;
  // Before the pool, which hands reports back to them; stopped before it is joined. Shared with
  // the accept under way, whose connection is made for one of them.
  std::shared_ptr<ConnectionLoops> connectionLoops_;
  // Last, so that it is joined first: a report being judged goes back to its session on the
  // event loop, and nothing runs on the pool once the server is gone.
  boost::asio::thread_pool judging_;
};
