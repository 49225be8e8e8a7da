/*
 * Accepts connections on one io_context thread and gives each a Session that reads one request,
 * records it and walks the shared script by index. Sending and waiting steps start an asynchronous
 * operation whose handler leads to the next index; an error ends the chain. The handlers hold a
 * shared_ptr to the Session, so it lives as long as an operation is pending. The script does not
 * change after construction and is read without a lock, while the recorded requests are also read
 * from other threads and sit behind a mutex.
 */
#include "tests/support/scripted_http_server.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

namespace {

using boost::asio::ip::tcp;
using boost::system::error_code;

constexpr auto kPollInterval = std::chrono::milliseconds(5);
// Bounds waitUntil, so that a condition that never comes true delays the script instead of hanging
// the test.
constexpr auto kLongestWait = std::chrono::seconds(10);

// Gives 0 when the field is absent, so the request then counts as complete at the blank line.
// Lowercasing makes the name match in any case, and the leading CRLF ties the match to the start
// of a line.
std::size_t contentLength(const std::string& header) {
  const std::string lower = boost::algorithm::to_lower_copy(header);
  const auto field = lower.find("\r\ncontent-length:");
  if (field == std::string::npos) return 0;
  // 17 is the length of the text searched for: 2 for the CRLF and 15 for "content-length:".
  std::size_t position = field + 17;
  while (position < lower.size() && lower[position] == ' ') ++position;
  std::size_t length = 0;
  while (position < lower.size() && std::isdigit(static_cast<unsigned char>(lower[position]))) {
    length = length * 10 + static_cast<std::size_t>(lower[position++] - '0');
  }
  return length;
}

ServerStep makeStep(ServerStep::Kind kind) {
  ServerStep step;
  step.kind = kind;
  return step;
}

}  // namespace

ServerStep sendBytes(std::string bytes) {
  ServerStep step = makeStep(ServerStep::Kind::send);
  step.bytes = std::move(bytes);
  return step;
}

ServerStep sendRepeated(std::string piece, std::size_t times) {
  ServerStep step = makeStep(ServerStep::Kind::repeat);
  step.bytes = std::move(piece);
  step.times = times;
  return step;
}

ServerStep pauseFor(std::chrono::milliseconds interval) {
  ServerStep step = makeStep(ServerStep::Kind::pause);
  step.interval = interval;
  return step;
}

ServerStep waitUntil(std::function<bool()> condition) {
  ServerStep step = makeStep(ServerStep::Kind::waitUntil);
  step.condition = std::move(condition);
  return step;
}

ServerStep resetConnection() { return makeStep(ServerStep::Kind::reset); }

ServerStep holdOpen() { return makeStep(ServerStep::Kind::hold); }

ServerStep dripForever(std::string bytes, std::chrono::milliseconds interval) {
  ServerStep step = makeStep(ServerStep::Kind::drip);
  step.bytes = std::move(bytes);
  step.interval = interval;
  return step;
}

class ScriptedHttpServer::Session : public std::enable_shared_from_this<Session> {
 public:
  Session(ScriptedHttpServer& server, tcp::socket socket)
      : server_(server), socket_(std::move(socket)), timer_(socket_.get_executor()) {}

  void start() {
    auto self = shared_from_this();
    boost::asio::async_read_until(socket_, boost::asio::dynamic_buffer(received_), "\r\n\r\n",
                                  [self](const error_code& error, std::size_t headerBytes) {
                                    self->onHeader(error, headerBytes);
                                  });
  }

 private:
  void onHeader(const error_code& error, std::size_t headerBytes) {
    if (error) return server_.record(received_);
    // The read may have gone past the blank line, so some or all of the body can be here already.
    // With a 100-byte header, a length of 50 and 120 bytes received, 30 more are read.
    const std::size_t total = headerBytes + contentLength(received_.substr(0, headerBytes));
    if (received_.size() >= total) return onRequest();
    auto self = shared_from_this();
    // The error is ignored: a body cut short is recorded as far as it came, and the script still
    // runs.
    boost::asio::async_read(socket_, boost::asio::dynamic_buffer(received_),
                            boost::asio::transfer_exactly(total - received_.size()),
                            [self](const error_code&, std::size_t) { self->onRequest(); });
  }

  void onRequest() {
    server_.record(received_);
    step(0);
  }

  void step(std::size_t index) {
    if (index == server_.script_.size()) return closeInOrder();
    const ServerStep& current = server_.script_[index];
    auto self = shared_from_this();
    // The trailing pack lets one handler serve both async_write, which also passes a byte count,
    // and async_wait, which passes only the error.
    auto next = [self, index](const error_code& error, auto&&...) {
      if (!error) self->step(index + 1);
    };
    switch (current.kind) {
      case ServerStep::Kind::send:
        return boost::asio::async_write(socket_, boost::asio::buffer(current.bytes), next);
      case ServerStep::Kind::repeat:
        return repeat(index, 0);
      case ServerStep::Kind::pause:
        timer_.expires_after(current.interval);
        return timer_.async_wait(next);
      case ServerStep::Kind::waitUntil:
        return poll(index, std::chrono::steady_clock::now() + kLongestWait);
      case ServerStep::Kind::reset: {
        error_code ignored;
        // Lingering for zero seconds makes close drop unsent data and send a reset in place of an
        // orderly end.
        socket_.set_option(boost::asio::socket_base::linger(true, 0), ignored);
        socket_.close(ignored);
        return;
      }
      case ServerStep::Kind::hold:
        return drainUntilClosed();
      case ServerStep::Kind::drip:
        return drip(current.bytes, current.interval, 0);
    }
  }

  // Each write starts only after the one before has finished, so a slow peer holds the loop back
  // and memory use stays at one piece. With times 3, sent runs through 0, 1 and 2, and the call
  // with 3 goes on to the next step.
  void repeat(std::size_t index, std::size_t sent) {
    const ServerStep& current = server_.script_[index];
    if (sent == current.times) return step(index + 1);
    auto self = shared_from_this();
    boost::asio::async_write(socket_, boost::asio::buffer(current.bytes),
                             [self, index, sent](const error_code& error, std::size_t) {
                               if (!error) self->repeat(index, sent + 1);
                             });
  }

  void poll(std::size_t index, std::chrono::steady_clock::time_point giveUp) {
    // The condition is called on the server's thread, so state it shares with the test needs
    // synchronising. Running out of time moves on just as success does.
    if (server_.script_[index].condition() || std::chrono::steady_clock::now() >= giveUp) {
      return step(index + 1);
    }
    timer_.expires_after(kPollInterval);
    auto self = shared_from_this();
    timer_.async_wait([self, index, giveUp](const error_code& error) {
      if (!error) self->poll(index, giveUp);
    });
  }

  void drainUntilClosed() {
    auto self = shared_from_this();
    socket_.async_read_some(boost::asio::buffer(scratch_),
                            [self](const error_code& error, std::size_t) {
                              if (!error) self->drainUntilClosed();
                            });
  }

  // The reference must outlive the waits; it does, as it points into script_. The position only
  // grows and the remainder wraps it: for "abc", position 4 sends "b".
  void drip(const std::string& bytes, std::chrono::milliseconds interval, std::size_t position) {
    auto self = shared_from_this();
    boost::asio::async_write(
        socket_, boost::asio::buffer(&bytes[position % bytes.size()], 1),
        [self, &bytes, interval, position](const error_code& error, std::size_t) {
          if (error) return;
          self->timer_.expires_after(interval);
          self->timer_.async_wait([self, &bytes, interval, position](const error_code& waitError) {
            if (!waitError) self->drip(bytes, interval, position + 1);
          });
        });
  }

  // Only the sending half is shut and reading goes on, because closing with unread input can turn
  // the end into a reset and cost the peer the tail of the answer.
  void closeInOrder() {
    error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    drainUntilClosed();
  }

  ScriptedHttpServer& server_;
  tcp::socket socket_;
  boost::asio::steady_timer timer_;
  std::string received_;
  char scratch_[512];
};

ScriptedHttpServer::ScriptedHttpServer(std::vector<ServerStep> script, const std::string& address)
    : script_(std::move(script)),
      acceptor_(eventLoop_, tcp::endpoint(boost::asio::ip::make_address(address), 0)),
      endpoint_(acceptor_.local_endpoint()) {
  // The first accept is queued before the thread starts, since run returns at once when the loop
  // has no work.
  accept();
  thread_ = std::thread([this] { eventLoop_.run(); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
  // Stopping makes run return even with connections open, and the join ensures that no handler
  // still uses the members when they are destroyed.
  eventLoop_.stop();
  thread_.join();
}

std::string ScriptedHttpServer::url() const {
  const std::string address = endpoint_.address().to_string();
  const std::string host = endpoint_.address().is_v6() ? "[" + address + "]" : address;
  return host + ":" + std::to_string(endpoint_.port());
}

std::vector<std::string> ScriptedHttpServer::requests() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return requests_;
}

void ScriptedHttpServer::accept() {
  acceptor_.async_accept([this](const error_code& error, tcp::socket socket) {
    if (error) return;
    std::make_shared<Session>(*this, std::move(socket))->start();
    accept();
  });
}

void ScriptedHttpServer::record(std::string request) {
  std::lock_guard<std::mutex> guard(mutex_);
  requests_.push_back(std::move(request));
}
