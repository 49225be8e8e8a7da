#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include "assessment/http_answer.h"
#include "assessment/response_file.h"
#include "platform/ending_signal_watch.h"

// How long one exchange may take. Expiry fails the step that is waiting, like a network error.
struct SubmissionTimeLimits {
  std::chrono::milliseconds stall = std::chrono::seconds(30);  // one step without progress
  std::chrono::milliseconds whole = std::chrono::minutes(2);   // request built to the end
};

// Stands in for name resolution: the endpoints of (host, service), in the order to try them.
using EndpointLookup = std::function<std::vector<boost::asio::ip::tcp::endpoint>(
    const std::string& host, const std::string& service)>;

// Posts a report to the compatibility server and streams the answer body into
// "./response.xml", which receives it only once it has arrived whole. Every step runs while
// the caller runs `eventLoop`; no step throws or prints, and the caller learns the outcome
// only from statusCode(). Must outlive the run of the event loop. A signal that ends the
// process during the exchange drops the part of the answer received before it goes.
class SubmissionClient {
 public:
  // The only status that means the answer was stored.
  static constexpr std::uint32_t kStatusOk = 200;
  // Bytes the status line and the headers of an answer may take together; a longer head fails
  // like a broken connection, so that a peer cannot make the client hold an endless head.
  static constexpr std::size_t kLongestAnswerHead = 64 * 1024;

  // Creates (and empties) "./response.xml", builds the request and starts resolving `server`
  // ("host", "host:port" or "[v6addr]:port"; port 80 without one). An empty `lookup` uses the
  // system's resolver.
  SubmissionClient(const boost::filesystem::path& reportPath, boost::asio::io_context& eventLoop,
                   const std::string& server, const std::string& requestPath,
                   const SubmissionTimeLimits& limits = {}, EndpointLookup lookup = {});
  SubmissionClient(const SubmissionClient&) = delete;
  SubmissionClient& operator=(const SubmissionClient&) = delete;

  // The code of the server's status line, or 0 when none was read, it was not HTTP, or a 200
  // answer broke off or could not be stored.
  std::uint32_t statusCode() const { return status_; }

 private:
  using Clock = std::chrono::steady_clock;
  using Endpoints = std::vector<boost::asio::ip::tcp::endpoint>;

  void resolve(EndpointLookup lookup);
  void onResolved(const boost::system::error_code& error, Endpoints endpoints);
  void connectTo(std::size_t position);
  void onConnected(const boost::system::error_code& error);
  void onWritten(const boost::system::error_code& error);
  void onStatusLine(const boost::system::error_code& error);
  void onHeaders(const boost::system::error_code& error, std::size_t headerBytes);
  void readContent();
  void onContent(const boost::system::error_code& error);
  void endAnswer(bool closedCleanly);
  void fail();
  void finish();

  void noteProgress();
  void armDeadline();
  void onDeadline(const boost::system::error_code& error);
  void interrupt();

  boost::asio::io_context& eventLoop_;
  std::string server_;
  std::string requestPath_;
  boost::asio::ip::tcp::resolver resolver_;
  boost::asio::ip::tcp::socket socket_;
  std::string request_;
  boost::asio::streambuf response_;  // kLongestAnswerHead bytes at most
  ResponseFile answer_;
  HttpAnswer httpAnswer_;  // stores into answer_
  // Only while the exchange runs.
  std::optional<platform::EndingSignalWatch> endingSignals_;
  std::uint32_t status_ = 0;

  Endpoints endpoints_;
  std::size_t position_ = 0;

  SubmissionTimeLimits limits_;
  boost::asio::steady_timer deadline_;
  Clock::time_point started_;
  Clock::time_point lastProgress_;
  bool abandoned_ = false;  // the whole exchange ran out of time
  bool done_ = false;
};
