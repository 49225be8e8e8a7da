#include "service/compatibility_server.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/algorithm/string/trim.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream_base.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include "service/fleet/fleet_request.h"
#include "service/log_text.h"
#include "service/page_access.h"
#include "service/page_headers.h"
#include "service/page_host.h"
#include "service/page_origin.h"
#include "service/request_refused.h"
#include "service/store/report_store.h"
#include "service/submission_answer.h"

namespace {

namespace http = boost::beast::http;
using boost::asio::ip::tcp;
using boost::system::error_code;

constexpr const char* kSubmissionPath = "/qdppost.php";
constexpr const char* kServerVersion = "3.0.0";
// Far above any client's major version, so the window asks for a newer client.
constexpr const char* kUpgradeServerVersion = "99.0.0";
constexpr const char* kServerName = "Veltrane reference compatibility server";
constexpr const char* kMalformedAnswer = "<TavloReadyReport version=\"3.0.0\"><Overall>";
constexpr auto kSilenceTimeLimit = std::chrono::minutes(10);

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

// What a request gets: an answer at once, a report to keep before its answer goes out, or a page
// to read from the store.
struct Outcome {
  Response response;
  std::optional<ReportRecord> toKeep;
  std::optional<PageRequest> page;
};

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
               const ServiceOptions& options, const CompatibilityRules& rules) {
  const AnswerPolicy policy = options.policy;
  if (policy == AnswerPolicy::notFound) return {refusal(request, 404, "Not Found"), {}, {}};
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
  const char* version = policy == AnswerPolicy::upgrade ? kUpgradeServerVersion : kServerVersion;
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

}  // namespace

// Counts the connections being served; at the limit the server stops accepting until one ends.
// Sessions may end on the store's threads, hence the lock.
class ConnectionGate {
 public:
  explicit ConnectionGate(std::size_t limit) : limit_(limit) {}

  // Counts a new connection; false when the server must wait before it accepts another.
  bool enter() {
    std::lock_guard lock(mutex_);
    return ++open_ < limit_;
  }
  // Has `resume` called once a connection ends; each listener waits on its own.
  void waitForRoom(std::function<void()> resume) {
    std::unique_lock lock(mutex_);
    if (open_ < limit_) {
      lock.unlock();
      return resume();
    }
    resume_.push_back(std::move(resume));
  }
  void leave() {
    std::vector<std::function<void()>> resume;
    {
      std::lock_guard lock(mutex_);
      --open_;
      resume.swap(resume_);
    }
    for (const auto& listener : resume) listener();
  }
  // The server goes away: nothing is resumed any more.
  void close() {
    std::lock_guard lock(mutex_);
    resume_.clear();
  }

 private:
  std::mutex mutex_;
  std::size_t limit_;
  std::size_t open_ = 0;
  std::vector<std::function<void()>> resume_;
};

namespace {

using PlainStream = boost::beast::tcp_stream;
using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

// One connection, plain or over TLS (`Stream` is one of the two above).
template <typename Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
  static constexpr bool kSecure = std::is_same_v<Stream, TlsStream>;

 public:
  template <typename... TlsContext>
  Session(tcp::socket socket, const ServiceOptions& options,
          std::shared_ptr<const CompatibilityRules> rules, std::ostream* log,
          std::shared_ptr<ConnectionGate> gate, TlsContext&... context)
      : stream_(std::move(socket), context...),
        options_(options),
        rules_(std::move(rules)),
        log_(log),
        gate_(std::move(gate)) {}
  ~Session() { gate_->leave(); }

  void start() {
    parser_.body_limit(options_.bodyLimit);
    connection().expires_after(options_.exchangeTimeLimit);
    if constexpr (kSecure) {
      stream_.async_handshake(boost::asio::ssl::stream_base::server,
                              [self = this->shared_from_this()](const error_code& error) {
                                if (error) return self->note("no TLS: " + error.message());
                                self->readRequest();
                              });
    } else {
      readRequest();
    }
  }

 private:
  boost::beast::tcp_stream& connection() { return boost::beast::get_lowest_layer(stream_); }

  void readRequest() {
    http::async_read(stream_, buffer_, parser_,
                     [self = this->shared_from_this()](const error_code& error, std::size_t) {
                       self->onRequest(error);
                     });
  }

  void onRequest(const error_code& error) {
    const Request& request = parser_.get();
    const std::string line =
        std::string(request.method_string()) + " " + std::string(request.target()) + " -> ";
    if (error == http::error::body_limit) {
      line_ = line;
      response_ = refusal(request, 413, "The request is larger than this service takes");
      return send();
    }
    if (error) return note("request not read: " + error.message());
    if (options_.policy == AnswerPolicy::silent) {
      note(line + "no answer");
      connection().expires_after(kSilenceTimeLimit);
      return drainUntilClosed();
    }
    error_code ignored;
    const auto sender = connection().socket().remote_endpoint(ignored).address();
    Outcome outcome = answer(request, sender, kSecure, options_, *rules_);
    response_ = std::move(outcome.response);
    line_ = line;
    if (outcome.page) return readPage(*outcome.page);
    if (!outcome.toKeep || options_.store == nullptr) return send();
    if (options_.store->waiting() >= options_.storeQueueLimit) {
      response_ = refusal(request, 503, "The service is busy; send the report again later");
      return send();
    }
    // The answer leaves only once the report is committed, so an answered report is never lost.
    outcome.toKeep->receivedAt = utcNow();
    outcome.toKeep->remoteAddress = sender.to_string();
    options_.store->keep(
        std::move(*outcome.toKeep),
        [self = this->shared_from_this()](const std::optional<std::string>& failure) mutable {
          auto executor = self->stream_.get_executor();
          boost::asio::post(executor, [self = std::move(self), failure] { self->onKept(failure); });
        });
  }

  // Pages are read on the store's reading thread, so a long export holds up no other client.
  // The session goes back to the event loop whole: the store's thread keeps no reference that
  // could make it the one to close the connection.
  void readPage(const PageRequest& page) {
    std::weak_ptr<Session> weak = this->shared_from_this();
    options_.store->read(
        [self = this->shared_from_this(), page](Database& database) mutable {
          PageContent content = renderPage(database, page);
          auto executor = self->stream_.get_executor();
          boost::asio::post(executor, [self = std::move(self), content = std::move(content)] {
            self->onPage(content);
          });
        },
        [weak](const std::string& reason) {
          auto self = weak.lock();
          if (!self) return;
          auto executor = self->stream_.get_executor();
          boost::asio::post(executor, [self = std::move(self), reason] {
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

  void note(const std::string& text) {
    if (log_ != nullptr) *log_ << printableInLog(text) << std::endl;
  }

  Stream stream_;
  boost::beast::flat_buffer buffer_;
  http::request_parser<http::string_body> parser_;
  Response response_;
  std::string line_;
  ServiceOptions options_;
  std::shared_ptr<const CompatibilityRules> rules_;
  std::ostream* log_;
  std::shared_ptr<ConnectionGate> gate_;
  char scratch_[512];
};

}  // namespace

CompatibilityServer::CompatibilityServer(boost::asio::io_context& eventLoop,
                                         const tcp::endpoint& endpoint,
                                         std::shared_ptr<const CompatibilityRules> rules,
                                         ServiceOptions options, std::ostream* log)
    : acceptor_(eventLoop, endpoint),
      rules_(std::move(rules)),
      options_(options),
      log_(log),
      gate_(std::make_shared<ConnectionGate>(options.connectionLimit)) {
  if (options_.tlsContext) tlsAcceptor_.emplace(eventLoop, options_.tlsEndpoint);
  accept(acceptor_, false);
  if (tlsAcceptor_) accept(*tlsAcceptor_, true);
}

CompatibilityServer::~CompatibilityServer() { gate_->close(); }

tcp::endpoint CompatibilityServer::endpoint() const { return acceptor_.local_endpoint(); }

std::optional<tcp::endpoint> CompatibilityServer::tlsEndpoint() const {
  if (!tlsAcceptor_) return std::nullopt;
  return tlsAcceptor_->local_endpoint();
}

void CompatibilityServer::stop() {
  error_code ignored;
  acceptor_.close(ignored);
  if (tlsAcceptor_) tlsAcceptor_->close(ignored);
}

void CompatibilityServer::replaceRules(std::shared_ptr<const CompatibilityRules> rules) {
  rules_ = std::move(rules);
}

void CompatibilityServer::accept(tcp::acceptor& acceptor, bool secure) {
  acceptor.async_accept([this, &acceptor, secure](const error_code& error, tcp::socket socket) {
    if (error) return;
    const bool room = gate_->enter();
    if (secure) {
      std::make_shared<Session<TlsStream>>(std::move(socket), options_, rules_, log_, gate_,
                                           *options_.tlsContext)
          ->start();
    } else {
      std::make_shared<Session<PlainStream>>(std::move(socket), options_, rules_, log_, gate_)
          ->start();
    }
    if (room) return accept(acceptor, secure);
    gate_->waitForRoom([this, &acceptor, secure] {
      boost::asio::post(acceptor.get_executor(),
                        [this, &acceptor, secure] { accept(acceptor, secure); });
    });
  });
}
