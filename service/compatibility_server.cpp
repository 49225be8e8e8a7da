#include "service/compatibility_server.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/algorithm/string/trim.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/ssl/stream_base.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
// The Windows build has no TLS (no OpenSSL is built for it): there only plain sessions are made.
#ifndef _WIN32
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#endif

#include "service/available_cores.h"
#include "service/connection_gate.h"
#include "service/fleet/fleet_request.h"
#include "service/log_lines.h"
#include "service/log_text.h"
#include "service/page_access.h"
#include "service/page_headers.h"
#include "service/page_host.h"
#include "service/page_origin.h"
#include "service/request_framing.h"
#include "service/request_refused.h"
#include "service/store/report_store.h"
#include "service/submission_answer.h"

namespace {

namespace http = boost::beast::http;
using boost::asio::ip::tcp;
using boost::system::error_code;

constexpr const char* kSubmissionPath = "/qdppost.php";
constexpr const char* kHealthPath = "/health";
constexpr const char* kServerVersion = "3.0.0";
// Far above any client's major version, so the window asks for a newer client.
constexpr const char* kUpgradeServerVersion = "99.0.0";
constexpr const char* kServerName = "Veltrane reference compatibility server";
constexpr const char* kMalformedAnswer = "<TavloReadyReport version=\"3.0.0\"><Overall>";
constexpr auto kSilenceTimeLimit = std::chrono::minutes(10);
// How long the server waits before it accepts again after accepting failed, for instance for
// want of file descriptors; connections wait in the system's queue meanwhile.
constexpr auto kAcceptRetryDelay = std::chrono::milliseconds(100);

using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

Response makeResponse(const Request& request, http::status status, const std::string& contentType,
                      std::string body) {
  Response response(status, request.version());
  response.set(http::field::server, kServerName);
  response.set(http::field::content_type, contentType);
  response.keep_alive(false);
  response.body() = std::move(body);
  response.prepare_payload();
  return response;
}

Response refusal(const Request& request, unsigned status, const std::string& reason) {
  return makeResponse(request, static_cast<http::status>(status), "text/plain; charset=utf-8",
                      reason + "\n");
}

// A moment in UTC, to the second, as the store keeps it: "2026-12-18T10:22:33Z".
std::string utcText(std::chrono::system_clock::time_point moment) {
  const std::time_t now = std::chrono::system_clock::to_time_t(moment);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

std::string utcNow() { return utcText(std::chrono::system_clock::now()); }

// What a request gets: an answer at once, a report to judge, a report to keep before its answer
// goes out, a page to read from the store, or a look whether the store answers.
struct Outcome {
  Response response;
  std::optional<ReportRecord> toKeep;
  std::optional<PageRequest> page;
  bool askStore = false;
  // The server version to answer the report with once it is judged.
  const char* judgeAs = nullptr;
};

// For a load balancer, open without a token since it tells nothing of the fleet: 200 while the
// store answers.
Outcome healthOutcome(const Request& request, const ServiceOptions& options) {
  if (request.method() != http::verb::get) {
    Response response = refusal(request, 405, "Only GET is accepted");
    response.set(http::field::allow, "GET");
    return {std::move(response), {}, {}};
  }
  if (options.store == nullptr) {
    return {makeResponse(request, http::status::ok, "text/plain; charset=utf-8",
                         "The service answers; it keeps no reports\n"),
            {},
            {}};
  }
  return {Response{}, {}, {}, true};
}

// A refusal of a page request, with the headers of every page.
Response pageRefusal(const Request& request, unsigned status, const std::string& reason) {
  Response response = refusal(request, status, reason);
  setPageHeaders(response, false);
  return response;
}

Outcome pageOutcome(const Request& request, const boost::asio::ip::address& sender, bool secure,
                    const ServiceOptions& options) {
  const auto header = [&](http::field field) {
    const auto value = request[field];
    return std::string_view(value.data(), value.size());
  };
  std::string allowed;
  const auto method = request.method_string();
  auto page =
      pageRequestOf(std::string_view(method.data(), method.size()),
                    std::string_view(request.target().data(), request.target().size()), allowed);
  if (!page && allowed.empty()) return {pageRefusal(request, 404, "Not Found"), {}, {}};
  if (!page) {
    Response response = pageRefusal(request, 405, "Only " + allowed + " is accepted");
    response.set(http::field::allow, allowed);
    return {std::move(response), {}, {}};
  }
  if (!hostNamesThisService(header(http::field::host), options.pageHosts)) {
    return {pageRefusal(request, 421, "Pages answer only to the names this service is reached by"),
            {},
            {}};
  }
  // Before the token is asked for, so that no browser is led to send it readable.
  if (!secure && !servesPagesInPlainTo(sender, options.allowPlainHttp)) {
    return {pageRefusal(request, 403,
                        "Pages reach other machines only over TLS: use the service's https port"),
            {},
            {}};
  }
  if (options.pageToken && !bearerMatches(header(http::field::authorization), *options.pageToken) &&
      !basicMatches(header(http::field::authorization), *options.pageToken)) {
    Response response = pageRefusal(request, 401, "A page token is needed");
    // Programs send the bearer token; a browser asks for a password and sends the token as one.
    response.set(http::field::www_authenticate, "Bearer realm=\"veltrane-compatibility-server\"");
    response.insert(http::field::www_authenticate,
                    "Basic realm=\"veltrane-compatibility-server\", charset=\"UTF-8\"");
    return {std::move(response), {}, {}};
  }
  // A browser sends the password to any form that posts here: only the pages' own may change.
  if (page->changes() &&
      !comesFromThisService(header(http::field::origin), header(http::field::referer),
                            header(http::field::host), secure)) {
    return {pageRefusal(request, 403, "Machines are retired or deleted only from their own page"),
            {},
            {}};
  }
  if (!page->filterRefusal.empty()) return {pageRefusal(request, 400, page->filterRefusal), {}, {}};
  if (options.store == nullptr) {
    return {pageRefusal(request, 404, "This service keeps no reports: it runs without --database"),
            {},
            {}};
  }
  page->staleAfterDays = options.staleAfterDays;
  page->filter.staleBefore =
      utcText(std::chrono::system_clock::now() - std::chrono::hours(24) * options.staleAfterDays);
  return {Response{}, {}, std::move(page)};
}

Outcome answer(const Request& request, const boost::asio::ip::address& sender, bool secure,
               const ServiceOptions& options) {
  const AnswerPolicy policy = options.policy;
  if (policy == AnswerPolicy::notFound) return {refusal(request, 404, "Not Found"), {}, {}};
  if (request.target() == kHealthPath) return healthOutcome(request, options);
  if (request.target() != kSubmissionPath) return pageOutcome(request, sender, secure, options);
  if (request.method() != http::verb::post) {
    Response response = refusal(request, 405, "Only POST is accepted");
    response.set(http::field::allow, "POST");
    return {std::move(response), {}, {}};
  }
  if (!takesReportsFrom(options.submitFrom, sender)) {
    return {refusal(request, 403, "Reports are taken only from the fleet's networks"), {}, {}};
  }
  if (policy == AnswerPolicy::malformed) {
    return {makeResponse(request, http::status::ok, "text/xml", kMalformedAnswer), {}, {}};
  }
  Outcome judging;
  judging.judgeAs = policy == AnswerPolicy::upgrade ? kUpgradeServerVersion : kServerVersion;
  return judging;
}

Outcome judged(const Request& request, const char* version, const CompatibilityRules& rules) {
  try {
    ReportRecord record = answerSubmission(std::string(request[http::field::content_type]),
                                           request.body(), version, rules);
    Response response =
        makeResponse(request, http::status::ok, "text/xml; charset=utf-8", record.answer);
    return {std::move(response), std::move(record), {}};
  } catch (const RequestRefused& refused) {
    return {refusal(request, refused.status(), refused.what()), {}, {}};
  }
}

using PlainStream = boost::beast::tcp_stream;
#ifndef _WIN32
using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;
#endif

// One connection, plain or over TLS (`Stream` is one of the two above).
template <typename Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
  static constexpr bool kSecure = !std::is_same_v<Stream, PlainStream>;

 public:
  // `pass` is empty for a connection that is only refused; reports are judged on `judging`;
  // `serverLoop` runs at least as long as the session; `context` is the TLS context of a secure
  // connection.
  template <typename... TlsContext>
  Session(tcp::socket socket, const ServiceOptions& options,
          std::shared_ptr<const CompatibilityRules> rules, std::shared_ptr<LogLines> log,
          GatePass pass, boost::asio::thread_pool::executor_type judging,
          const boost::asio::any_io_executor& serverLoop, TlsContext&... context)
      : stream_(std::move(socket), context...),
        options_(options),
        rules_(std::move(rules)),
        log_(std::move(log)),
        pass_(std::move(pass)),
        judging_(std::move(judging)),
        serverLoopWork_(
            boost::asio::prefer(serverLoop, boost::asio::execution::outstanding_work.tracked)) {}

  void start() {
    parser_.body_limit(options_.bodyLimit);
    // A head that trickles in holds its connection only for the head's own time limit, TLS
    // handshake included.
    requestDeadline_ = std::chrono::steady_clock::now() + options_.exchangeTimeLimit;
    connection().expires_after(std::min(options_.headTimeLimit, options_.exchangeTimeLimit));
    if constexpr (kSecure) {
      stream_.async_handshake(boost::asio::ssl::stream_base::server,
                              [self = this->shared_from_this()](const error_code& error) {
                                if (error) return self->note("no TLS: " + error.message());
                                self->readHead();
                              });
    } else {
      readHead();
    }
  }

  // Answers `status` with `reason` without reading the request.
  void refuse(unsigned status, const std::string& reason) {
    error_code ignored;
    line_ = "connection from " +
            connection().socket().remote_endpoint(ignored).address().to_string() + " -> ";
    response_ = refusal(parser_.get(), status, reason);
    send();
  }

 private:
  boost::beast::tcp_stream& connection() { return boost::beast::get_lowest_layer(stream_); }

  std::string requestLine() const {
    const Request& request = parser_.get();
    return std::string(request.method_string()) + " " + std::string(request.target()) + " -> ";
  }

  void readHead() {
    http::async_read_header(stream_, buffer_, parser_,
                            [self = this->shared_from_this()](
                                const error_code& error, std::size_t) { self->onHead(error); });
  }

  void onHead(const error_code& error) {
    if (error) return onUnread(error);
    try {
      checkRequestFraming(parser_.get());
    } catch (const RequestRefused& refused) {
      return refuseRead(refused);
    }
    connection().expires_at(requestDeadline_);
    http::async_read(stream_, buffer_, parser_,
                     [self = this->shared_from_this()](const error_code& error, std::size_t) {
                       self->onRequest(error);
                     });
  }

  void onUnread(const error_code& error) {
    if (const auto refused = refusalOfUnreadRequest(error)) return refuseRead(*refused);
    note("request not read: " + error.message());
  }

  // The request is answered without its body; the connection closes after the answer.
  void refuseRead(const RequestRefused& refused) {
    line_ = requestLine();
    response_ = refusal(parser_.get(), refused.status(), refused.what());
    send();
  }

  void onRequest(const error_code& error) {
    if (error) return onUnread(error);
    const Request& request = parser_.get();
    const std::string line = requestLine();
    if (options_.policy == AnswerPolicy::silent) {
      note(line + "no answer");
      connection().expires_after(kSilenceTimeLimit);
      return drainUntilClosed();
    }
    error_code ignored;
    const auto sender = connection().socket().remote_endpoint(ignored).address();
    Outcome outcome = answer(request, sender, kSecure, options_);
    line_ = line;
    if (outcome.judgeAs != nullptr) return judge(outcome.judgeAs, sender);
    conclude(std::move(outcome), sender);
  }

  // Judging costs far more than the rest of an exchange: it runs on the pool while the event loop
  // serves the other connections, by the rules the session was opened under, and the session
  // goes on on the loop with the outcome. Until then only the pool's thread touches the request.
  void judge(const char* serverVersion, const boost::asio::ip::address& sender) {
    boost::asio::post(judging_, [self = this->shared_from_this(), serverVersion, sender,
                                 loop = loopAwaitingAnswer()]() mutable {
      Outcome outcome = judged(self->parser_.get(), serverVersion, *self->rules_);
      // The session is handed on whole, so that it ends on the loop, never on the pool.
      boost::asio::post(loop, [self = std::move(self), outcome = std::move(outcome),
                               sender]() mutable { self->conclude(std::move(outcome), sender); });
    });
  }

  void conclude(Outcome outcome, const boost::asio::ip::address& sender) {
    const Request& request = parser_.get();
    response_ = std::move(outcome.response);
    if (outcome.page) {
      return readFromStore(
          [page = *outcome.page](Database& database) { return renderPage(database, page); });
    }
    if (outcome.askStore) {
      return readFromStore([](Database& database) {
        database.query("SELECT MAX(version) FROM schema_migrations");
        return PageContent{200, "text/plain; charset=utf-8", "The service and its store answer\n"};
      });
    }
    if (!outcome.toKeep || options_.store == nullptr) return send();
    if (options_.store->waiting() >= options_.storeQueueLimit) {
      response_ = refusal(request, 503, "The service is busy; send the report again later");
      return send();
    }
    // The answer leaves only once the report is committed, so an answered report is never lost.
    outcome.toKeep->receivedAt = utcNow();
    outcome.toKeep->remoteAddress = sender.to_string();
    options_.store->keep(
        std::move(*outcome.toKeep), [self = this->shared_from_this(), loop = loopAwaitingAnswer()](
                                        const std::optional<std::string>& failure) mutable {
          boost::asio::post(loop, [self = std::move(self), failure] { self->onKept(failure); });
        });
  }

  // The event loop, counting this session as work until the judging pool's or the store's answer
  // is back: a loop that ends once its exchanges have ended still answers every report.
  boost::asio::any_io_executor loopAwaitingAnswer() {
    return boost::asio::prefer(stream_.get_executor(),
                               boost::asio::execution::outstanding_work.tracked);
  }

  // Pages are read on the store's reading thread, so a long export holds up no other client.
  // The session goes back to the event loop whole: the store's thread keeps no reference that
  // could make it the one to close the connection.
  void readFromStore(std::function<PageContent(Database&)> render) {
    std::weak_ptr<Session> weak = this->shared_from_this();
    auto loop = loopAwaitingAnswer();
    options_.store->read(
        [self = this->shared_from_this(), render = std::move(render),
         loop](Database& database) mutable {
          PageContent content = render(database);
          boost::asio::post(loop, [self = std::move(self), content = std::move(content)] {
            self->onPage(content);
          });
        },
        [weak, loop](const std::string& reason) {
          auto self = weak.lock();
          if (!self) return;
          boost::asio::post(loop, [self = std::move(self), reason] {
            self->note(self->line_ + "page not read: " + reason);
            self->onPage({503, "text/plain; charset=utf-8", "The reports cannot be read now\n"});
          });
        });
  }

  void onPage(const PageContent& content) {
    response_ = makeResponse(parser_.get(), static_cast<http::status>(content.status),
                             content.contentType, content.body);
    if (!content.location.empty()) response_.set(http::field::location, content.location);
    setPageHeaders(response_, content.contentType.starts_with("application/xml"));
    send();
  }

  void onKept(const std::optional<std::string>& failure) {
    if (failure) {
      response_ =
          refusal(parser_.get(), 503, "The report could not be stored; send it again later");
      note(line_ + "not stored: " + *failure);
    }
    send();
  }

  void send() {
    std::string outcome = line_ + std::to_string(response_.result_int());
    if (response_.result() != http::status::ok &&
        response_[http::field::content_type].starts_with("text/plain")) {
      outcome += " " + boost::algorithm::trim_right_copy(response_.body());
    }
    note(outcome);
    connection().expires_after(options_.exchangeTimeLimit);
    http::async_write(stream_, response_,
                      [self = this->shared_from_this()](const error_code& writeError, std::size_t) {
                        self->onAnswered(writeError);
                      });
  }

  void onAnswered(const error_code& error) {
    if (error) return;
    if constexpr (kSecure) {
      // The TLS close tells the client the answer is whole; then the connection ends.
      stream_.async_shutdown([self = this->shared_from_this()](const error_code&) {});
    } else {
      // Half-close and wait for the client to close, so that nothing unread turns into a reset
      // that could cost the client the end of the answer.
      error_code ignored;
      connection().socket().shutdown(tcp::socket::shutdown_send, ignored);
      drainUntilClosed();
    }
  }

  void drainUntilClosed() {
    stream_.async_read_some(
        boost::asio::buffer(scratch_),
        [self = this->shared_from_this()](const error_code& error, std::size_t) {
          if (!error) self->drainUntilClosed();
        });
  }

  void note(const std::string& text) { log_->write(printableInLog(text)); }

  Stream stream_;
  boost::beast::flat_buffer buffer_;
  http::request_parser<http::string_body> parser_;
  Response response_;
  std::string line_;
  ServiceOptions options_;
  std::shared_ptr<const CompatibilityRules> rules_;
  std::shared_ptr<LogLines> log_;
  GatePass pass_;
  boost::asio::thread_pool::executor_type judging_;
  // The server's loop, counting the session as work: a caller that runs the loop until it ends
  // has every connection served to its end, on whichever loop it is.
  boost::asio::any_io_executor serverLoopWork_;
  std::chrono::steady_clock::time_point requestDeadline_;
  char scratch_[512];
};

// Serves `socket` over the stream its port speaks.
void openSession(tcp::socket socket, [[maybe_unused]] bool secure, GatePass pass,
                 const ServiceOptions& options,
                 const std::shared_ptr<const CompatibilityRules>& rules,
                 const std::shared_ptr<LogLines>& log,
                 boost::asio::thread_pool::executor_type judging,
                 const boost::asio::any_io_executor& serverLoop) {
#ifndef _WIN32
  if (secure) {
    std::make_shared<Session<TlsStream>>(std::move(socket), options, rules, log, std::move(pass),
                                         judging, serverLoop, *options.tlsContext)
        ->start();
    return;
  }
#endif
  std::make_shared<Session<PlainStream>>(std::move(socket), options, rules, log, std::move(pass),
                                         judging, serverLoop)
      ->start();
}

}  // namespace

CompatibilityServer::CompatibilityServer(boost::asio::io_context& eventLoop,
                                         const tcp::endpoint& endpoint,
                                         std::shared_ptr<const CompatibilityRules> rules,
                                         ServiceOptions options, std::ostream* log)
    : eventLoop_(eventLoop),
      plain_(eventLoop, endpoint, false),
      rules_(std::move(rules)),
      options_(options),
      log_(std::make_shared<LogLines>(eventLoop.get_executor(), log)),
      gate_(std::make_shared<ConnectionGate>(options.connectionLimit,
                                             options.connectionsPerAddressLimit)),
      connectionLoops_(std::make_shared<ConnectionLoops>(
          eventLoop, options.connectionLoops != 0
                         ? options.connectionLoops
                         : std::max<std::size_t>(1, availableCores() / 2))),
      judging_(options.judgingThreads != 0 ? options.judgingThreads : availableCores()) {
  if (options_.tlsContext) tls_.emplace(eventLoop, options_.tlsEndpoint, true);
  accept(plain_);
  if (tls_) accept(*tls_);
}

CompatibilityServer::~CompatibilityServer() {
  gate_->close();
  // Before the pool is joined: nothing may still open a session on them meanwhile.
  connectionLoops_->stop();
}

tcp::endpoint CompatibilityServer::endpoint() const { return plain_.acceptor.local_endpoint(); }

std::optional<tcp::endpoint> CompatibilityServer::tlsEndpoint() const {
  if (!tls_) return std::nullopt;
  return tls_->acceptor.local_endpoint();
}

void CompatibilityServer::stop() {
  error_code ignored;
  plain_.acceptor.close(ignored);
  plain_.retry.cancel();
  if (tls_) {
    tls_->acceptor.close(ignored);
    tls_->retry.cancel();
  }
}

void CompatibilityServer::replaceRules(std::shared_ptr<const CompatibilityRules> rules) {
  rules_.store(std::move(rules));
}

CompatibilityServer::Listener::Listener(boost::asio::io_context& eventLoop,
                                        const tcp::endpoint& endpoint, bool secure)
    : acceptor(eventLoop, endpoint), retry(eventLoop), secure(secure) {}

void CompatibilityServer::accept(Listener& listener) {
  const boost::asio::any_io_executor servingLoop = connectionLoops_->next().get_executor();
  // The handler keeps the loops, one of which the connection it waits for is made for: an accept
  // still waiting when the server goes is dropped with the caller's loop, after the server.
  listener.acceptor.async_accept(servingLoop, [this, &listener, loops = connectionLoops_](
                                                  const error_code& error, tcp::socket socket) {
    // Once stopped, the acceptor is closed and a connection taken just before is still served.
    if (error && listener.acceptor.is_open()) return acceptAgainLater(listener, error);
    if (error) return;
    if (listener.failing) {
      listener.failing = false;
      note("accepting again");
    }
    admit(std::move(socket), listener.secure);
    if (!listener.acceptor.is_open()) return;
    gate_->waitForRoom([this, &listener] {
      boost::asio::post(listener.acceptor.get_executor(), [this, &listener] { accept(listener); });
    });
  });
}

void CompatibilityServer::acceptAgainLater(Listener& listener, const error_code& error) {
  // One line for a whole run of failures: out of descriptors, each retry fails the same way.
  if (!listener.failing) {
    note("accepting failed: " + error.message() + "; trying again every " +
         std::to_string(kAcceptRetryDelay.count()) + " ms");
  }
  listener.failing = true;
  listener.retry.expires_after(kAcceptRetryDelay);
  listener.retry.async_wait([this, &listener](const error_code& cancelled) {
    if (!cancelled) accept(listener);
  });
}

void CompatibilityServer::admit(tcp::socket socket, bool secure) {
  error_code gone;
  const auto peer = socket.remote_endpoint(gone).address();
  if (gone) return;
  auto waiting = std::make_shared<tcp::socket>(std::move(socket));
  const auto servingLoop = waiting->get_executor();
  // A connection, one that waits its turn too, starts on the loop that serves it, whichever
  // thread made room; by the rules of that moment.
  const bool admitted = gate_->admit(peer, [this, waiting, servingLoop, peer, secure] {
    boost::asio::post(servingLoop, [this, waiting, peer, secure] {
      openSession(std::move(*waiting), secure, GatePass(gate_, peer), options_, rules_.load(), log_,
                  judging_.get_executor(), eventLoop_.get_executor());
    });
  });
  // Over TLS a refusal could only be read after a handshake: the connection just closes.
  if (!admitted && !secure) {
    boost::asio::post(servingLoop, [this, waiting] {
      std::make_shared<Session<PlainStream>>(std::move(*waiting), options_, rules_.load(), log_,
                                             GatePass(), judging_.get_executor(),
                                             eventLoop_.get_executor())
          ->refuse(503, "Too many connections from this address; try again later");
    });
  }
}

void CompatibilityServer::note(const std::string& text) { log_->write(text); }
