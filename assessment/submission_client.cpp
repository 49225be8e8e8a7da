#include "assessment/submission_client.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <system_error>
#include <utility>

#include <boost/asio/buffer.hpp>
#include <boost/asio/completion_condition.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>

#include "assessment/server_address.h"
#include "assessment/submission_request.h"

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr const char* kHeadersEnd = "\r\n\r\n";

using boost::asio::ip::tcp;

// The port a service names in digits, as the resolver reads it; nullopt for a name ("http").
std::optional<unsigned short> numericPort(const std::string& service) {
  unsigned short port = 0;
  const char* const end = service.data() + service.size();
  const auto [stop, error] = std::from_chars(service.data(), end, port);
  // "80a" stops before the end and "65536" overflows the type; both count as names and go to the
  // resolver.
  if (service.empty() || error != std::errc() || stop != end) return std::nullopt;
  return port;
}

}  // namespace

SubmissionClient::SubmissionClient(const boost::filesystem::path& reportPath,
                                   boost::asio::io_context& eventLoop, const std::string& server,
                                   const std::string& requestPath,
                                   const SubmissionTimeLimits& limits, EndpointLookup lookup)
    : eventLoop_(eventLoop),
      server_(server),
      requestPath_(requestPath),
      resolver_(eventLoop),
      socket_(eventLoop),
      response_(kLongestAnswerHead),
      httpAnswer_(
          [this](const char* bytes, std::size_t size) { return answer_.append(bytes, size); }),
      limits_(limits),
      deadline_(eventLoop) {
  request_ = submissionRequest(reportPath, server_, requestPath_);
  // The limits are for the exchange: reading a large report into the request is none of it.
  started_ = lastProgress_ = Clock::now();
  endingSignals_.emplace(eventLoop_, [this] { answer_.discard(); });
  armDeadline();
  resolve(std::move(lookup));
}

void SubmissionClient::resolve(EndpointLookup lookup) {
  const ServerAddress address = splitServerAddress(server_);
  if (lookup) {
    // Posted, not called, so that onResolved() runs from the event loop and not inside the
    // constructor.
    boost::asio::post(eventLoop_, [this, address, lookup = std::move(lookup)] {
      onResolved({}, lookup(address.host, address.service));
    });
    return;
  }
  // An address and a port written in digits name their one endpoint; the system's resolver,
  // which runs on a thread of its own, would only hand them back.
  boost::system::error_code notAnAddress;
  const boost::asio::ip::address literal =
      boost::asio::ip::make_address(address.host, notAnAddress);
  const std::optional<unsigned short> port = numericPort(address.service);
  if (!notAnAddress && port) {
    boost::asio::post(eventLoop_, [this, endpoint = tcp::endpoint(literal, *port)] {
      onResolved({}, {endpoint});
    });
    return;
  }
  resolver_.async_resolve(
      address.host, address.service, tcp::resolver::address_configured,
      [this](const boost::system::error_code& error, const tcp::resolver::results_type& results) {
        Endpoints endpoints;
        for (const auto& entry : results) endpoints.push_back(entry.endpoint());
        onResolved(error, std::move(endpoints));
      });
}

void SubmissionClient::onResolved(const boost::system::error_code& error, Endpoints endpoints) {
  noteProgress();
  // `abandoned_` is tested beside the error because a step may have succeeded, with its handler
  // already queued, when the time ran out.
  if (error || abandoned_ || endpoints.empty()) return finish();
  endpoints_ = std::move(endpoints);
  connectTo(0);
}

void SubmissionClient::connectTo(std::size_t position) {
  position_ = position;
  socket_.async_connect(endpoints_[position_],
                        [this](const boost::system::error_code& error) { onConnected(error); });
}

void SubmissionClient::onConnected(const boost::system::error_code& error) {
  noteProgress();
  if (abandoned_) return finish();
  if (error) {
    if (position_ + 1 >= endpoints_.size()) return finish();
    boost::system::error_code ignored;
    // async_connect opens a closed socket for the protocol of its endpoint, so closing here lets
    // an IPv6 address follow an IPv4 one.
    socket_.close(ignored);
    return connectTo(position_ + 1);
  }
  // The condition runs after every partial send, so a slow but moving upload is progress.
  boost::asio::async_write(
      socket_, boost::asio::buffer(request_),
      [this](const boost::system::error_code& partError, std::size_t sent) {
        noteProgress();
        return boost::asio::transfer_all()(partError, sent);
      },
      [this](const boost::system::error_code& writeError, std::size_t) { onWritten(writeError); });
}

void SubmissionClient::onWritten(const boost::system::error_code& error) {
  noteProgress();
  if (error || abandoned_) return finish();
  // The read may bring more than the line; the surplus stays in `response_`, where the next steps
  // find it.
  boost::asio::async_read_until(
      socket_, response_, kLineEnd,
      [this](const boost::system::error_code& readError, std::size_t) { onStatusLine(readError); });
}

void SubmissionClient::onStatusLine(const boost::system::error_code& error) {
  noteProgress();
  status_ = 0;
  if (error || abandoned_) return finish();
  // The rest of the line stays in the buffer, line end included. An answer without headers,
  // "HTTP/1.1 200 OK\r\n\r\n", thus still holds the blank line that the next read looks for.
  status_ = HttpAnswer::takeStatusCode(response_);
  if (status_ != kStatusOk) return finish();
  boost::asio::async_read_until(
      socket_, response_, kHeadersEnd,
      [this](const boost::system::error_code& readError, std::size_t headerBytes) {
        onHeaders(readError, headerBytes);
      });
}

void SubmissionClient::onHeaders(const boost::system::error_code& error, std::size_t headerBytes) {
  noteProgress();
  // From here on `status_` already holds the success code, so an error has to go through fail(),
  // which resets it.
  if (error || abandoned_) return fail();
  // Body bytes that came with the headers count now, so that an announced length met by them
  // makes the answer whole even if the connection fails or stalls right after them.
  if (!httpAnswer_.takeHeaders(response_, headerBytes)) return fail();
  readContent();
}

void SubmissionClient::readContent() {
  boost::asio::async_read(
      socket_, response_, boost::asio::transfer_at_least(1),
      [this](const boost::system::error_code& error, std::size_t) { onContent(error); });
}

void SubmissionClient::onContent(const boost::system::error_code& error) {
  noteProgress();
  if (!httpAnswer_.takeBody(response_)) return fail();
  // Reading goes on until the connection ends, even when the announced length has been met. If the
  // server holds the connection open, the stall limit ends the read and the answer still counts as
  // whole.
  if (!error && !abandoned_) return readContent();
  endAnswer(error == boost::asio::error::eof);
}

void SubmissionClient::endAnswer(bool closedCleanly) {
  // Completeness is tested first, so that a cut-off body is not committed: with 100 bytes
  // announced and 60 stored, even an orderly close leads to fail().
  if (!httpAnswer_.whole(closedCleanly) || !answer_.commit()) return fail();
  finish();
}

void SubmissionClient::fail() {
  status_ = 0;
  answer_.discard();
  finish();
}

void SubmissionClient::finish() {
  done_ = true;
  // The answer is whole or gone by now, so a signal still on its way may end the process here.
  endingSignals_.reset();
  deadline_.cancel();
  boost::system::error_code ignored;
  socket_.close(ignored);
}

void SubmissionClient::noteProgress() { lastProgress_ = Clock::now(); }

void SubmissionClient::armDeadline() {
  // Progress does not move a running timer; onDeadline() compares the times anew. With a stall
  // limit of 30 s and progress at 20 s, the timer fires at 30 s and is set again for 50 s, or for
  // the overall limit if that comes sooner.
  deadline_.expires_at(std::min(lastProgress_ + limits_.stall, started_ + limits_.whole));
  deadline_.async_wait([this](const boost::system::error_code& error) { onDeadline(error); });
}

void SubmissionClient::onDeadline(const boost::system::error_code& error) {
  // The flag covers a timer that had already expired when finish() cancelled it, whose handler
  // then arrives without the abort error.
  if (error == boost::asio::error::operation_aborted || done_) return;
  const Clock::time_point now = Clock::now();
  if (now >= started_ + limits_.whole) {
    // Set before the interruption, so that the handler of the broken step ends the exchange. A
    // mere stall leaves it unset, and a stalled connect moves on to the next endpoint.
    abandoned_ = true;
    return interrupt();
  }
  if (now >= lastProgress_ + limits_.stall) {
    interrupt();
    // The step that follows the failed one gets a fresh allowance.
    lastProgress_ = now;
  }
  armDeadline();
}

void SubmissionClient::interrupt() {
  resolver_.cancel();
  boost::system::error_code ignored;
  socket_.close(ignored);
}
