#include "service/compatibility_server.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <boost/algorithm/string/trim.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include "service/available_cores.h"
#include "service/fleet/fleet_request.h"
#include "service/log_text.h"
#include "service/page_access.h"
#include "service/page_host.h"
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

// Now in UTC, to the second: "2026-12-18T10:22:33Z".
std::string utcNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// What a request gets: an answer at once, a report to judge, a report to keep before its answer
// goes out, or a page to read from the store.
struct Outcome {
  Response response;
  std::optional<ReportRecord> toKeep;
  std::optional<PageRequest> page;
  // The server version to answer the report with once it is judged.
  const char* judgeAs = nullptr;
};

Outcome pageOutcome(const Request& request, const ServiceOptions& options) {
  auto page = pageRequestOf(std::string_view(request.target().data(), request.target().size()));
  if (!page) return {refusal(request, 404, "Not Found"), {}, {}};
  if (request.method() != http::verb::get) {
    Response response = refusal(request, 405, "Only GET is accepted");
    response.set(http::field::allow, "GET");
    return {std::move(response), {}, {}};
  }
  const auto host = request[http::field::host];
  if (!hostNamesThisService(std::string_view(host.data(), host.size()), options.pageHosts)) {
    return {
        refusal(request, 421, "Pages answer only to the names this service is reached by"), {}, {}};
  }
  if (options.pageToken) {
    const auto authorization = request[http::field::authorization];
    if (!bearerMatches(std::string_view(authorization.data(), authorization.size()),
                       *options.pageToken)) {
      Response response = refusal(request, 401, "A page token is needed");
      response.set(http::field::www_authenticate, "Bearer realm=\"veltrane-compatibility-server\"");
      return {std::move(response), {}, {}};
    }
  }
  if (!page->filterRefusal.empty()) return {refusal(request, 400, page->filterRefusal), {}, {}};
  if (options.store == nullptr) {
    return {
        refusal(request, 404, "This service keeps no reports: it runs without --database"), {}, {}};
  }
  return {Response{}, {}, std::move(page)};
}

Outcome answer(const Request& request, const boost::asio::ip::address& sender,
               const ServiceOptions& options) {
  const AnswerPolicy policy = options.policy;
  if (policy == AnswerPolicy::notFound) return {refusal(request, 404, "Not Found"), {}, {}};
  if (request.target() != kSubmissionPath) return pageOutcome(request, options);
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
  // Has `resume` called once a connection ends.
  void waitForRoom(std::function<void()> resume) {
    std::lock_guard lock(mutex_);
    if (open_ < limit_) return resume();
    resume_ = std::move(resume);
  }
  void leave() {
    std::function<void()> resume;
    {
      std::lock_guard lock(mutex_);
      --open_;
      resume.swap(resume_);
    }
    if (resume) resume();
  }
  // The server goes away: nothing is resumed any more.
  void close() {
    std::lock_guard lock(mutex_);
    resume_ = nullptr;
  }

 private:
  std::mutex mutex_;
  std::size_t limit_;
  std::size_t open_ = 0;
  std::function<void()> resume_;
};

namespace {

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, const ServiceOptions& options,
          std::shared_ptr<const CompatibilityRules> rules, std::ostream* log,
          std::shared_ptr<ConnectionGate> gate, boost::asio::thread_pool::executor_type judging)
      : stream_(std::move(socket)),
        options_(options),
        rules_(std::move(rules)),
        log_(log),
        gate_(std::move(gate)),
        judging_(std::move(judging)) {}
  ~Session() { gate_->leave(); }

  void start() {
    parser_.body_limit(options_.bodyLimit);
    stream_.expires_after(options_.exchangeTimeLimit);
    http::async_read(stream_, buffer_, parser_,
                     [self = shared_from_this()](const error_code& error, std::size_t) {
                       self->onRequest(error);
                     });
  }

 private:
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
      stream_.expires_after(kSilenceTimeLimit);
      return drainUntilClosed();
    }
    error_code ignored;
    const auto sender = stream_.socket().remote_endpoint(ignored).address();
    Outcome outcome = answer(request, sender, options_);
    line_ = line;
    if (outcome.judgeAs != nullptr) return judge(outcome.judgeAs, sender);
    conclude(std::move(outcome), sender);
  }

  // Judging costs far more than the rest of an exchange: it runs on the pool while the event loop
  // serves the other connections, by the rules the session was opened under, and the session
  // goes on on the loop with the outcome. Until then only the pool's thread touches the request.
  void judge(const char* serverVersion, const boost::asio::ip::address& sender) {
    auto loop = boost::asio::prefer(stream_.get_executor(),
                                    boost::asio::execution::outstanding_work.tracked);
    boost::asio::post(judging_, [self = shared_from_this(), serverVersion, sender, loop]() mutable {
      Outcome outcome = judged(self->parser_.get(), serverVersion, *self->rules_);
      // The session is handed on whole, so that it ends on the loop, never on the pool.
      boost::asio::post(loop, [self = std::move(self), outcome = std::move(outcome),
                               sender]() mutable { self->conclude(std::move(outcome), sender); });
    });
  }

  void conclude(Outcome outcome, const boost::asio::ip::address& sender) {
    const Request& request = parser_.get();
    response_ = std::move(outcome.response);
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
        [self = shared_from_this()](const std::optional<std::string>& failure) mutable {
          auto executor = self->stream_.get_executor();
          boost::asio::post(executor, [self = std::move(self), failure] { self->onKept(failure); });
        });
  }

  // Pages are read on the store's reading thread, so a long export holds up no other client.
  // The session goes back to the event loop whole: the store's thread keeps no reference that
  // could make it the one to close the connection.
  void readPage(const PageRequest& page) {
    std::weak_ptr<Session> weak = shared_from_this();
    options_.store->read(
        [self = shared_from_this(), page](Database& database) mutable {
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
    stream_.expires_after(options_.exchangeTimeLimit);
    http::async_write(stream_, response_,
                      [self = shared_from_this()](const error_code& writeError, std::size_t) {
                        self->onAnswered(writeError);
                      });
  }

  void onAnswered(const error_code& error) {
    if (error) return;
    // Half-close and wait for the client to close, so that nothing unread turns into a reset
    // that could cost the client the end of the answer.
    error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    drainUntilClosed();
  }

  void drainUntilClosed() {
    stream_.async_read_some(boost::asio::buffer(scratch_),
                            [self = shared_from_this()](const error_code& error, std::size_t) {
                              if (!error) self->drainUntilClosed();
                            });
  }

  void note(const std::string& text) {
    if (log_ != nullptr) *log_ << printableInLog(text) << std::endl;
  }

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  http::request_parser<http::string_body> parser_;
  Response response_;
  std::string line_;
  ServiceOptions options_;
  std::shared_ptr<const CompatibilityRules> rules_;
  std::ostream* log_;
  std::shared_ptr<ConnectionGate> gate_;
  boost::asio::thread_pool::executor_type judging_;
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
      gate_(std::make_shared<ConnectionGate>(options.connectionLimit)),
      judging_(options.judgingThreads != 0 ? options.judgingThreads : availableCores()) {
  accept();
}

CompatibilityServer::~CompatibilityServer() { gate_->close(); }

tcp::endpoint CompatibilityServer::endpoint() const { return acceptor_.local_endpoint(); }

void CompatibilityServer::stop() {
  error_code ignored;
  acceptor_.close(ignored);
}

void CompatibilityServer::replaceRules(std::shared_ptr<const CompatibilityRules> rules) {
  rules_ = std::move(rules);
}

void CompatibilityServer::accept() {
  acceptor_.async_accept([this](const error_code& error, tcp::socket socket) {
    if (error) return;
    const bool room = gate_->enter();
    std::make_shared<Session>(std::move(socket), options_, rules_, log_, gate_,
                              judging_.get_executor())
        ->start();
    if (room) return accept();
    gate_->waitForRoom(
        [this] { boost::asio::post(acceptor_.get_executor(), [this] { accept(); }); });
  });
}
