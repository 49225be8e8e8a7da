#include "assessment/submission_client.h"

#include <algorithm>
#include <charconv>
#include <istream>
#include <ostream>
#include <string_view>
#include <utility>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/predicate.hpp>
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
constexpr const char* kProtocolPrefix = "http";
constexpr const char* kContentLength = "content-length";
constexpr const char* kBlanks = " \t";

using boost::asio::ip::tcp;

// The code after a first token that begins with "http" in any case; 0 for anything else.
std::uint32_t readStatusCode(std::istream& statusLine) {
  std::string protocol;
  statusLine >> protocol;
  boost::algorithm::to_lower(protocol);
  if (protocol.compare(0, 4, kProtocolPrefix) != 0) return 0;
  std::string code;
  statusLine >> code;
  std::uint32_t status = 0;
  std::from_chars(code.data(), code.data() + code.size(), status);
  return status;
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The length a Content-Length line among `headers` announces; nothing without such a line or
// when its value is not a plain decimal number. `headers` begins with the rest of the status
// line, which is no header.
std::optional<std::uintmax_t> contentLengthOf(std::string_view headers) {
  std::size_t lineEnd = headers.find(kLineEnd);
  while (lineEnd != std::string_view::npos) {
    const std::size_t lineStart = lineEnd + 2;
    lineEnd = headers.find(kLineEnd, lineStart);
    const std::string_view line = headers.substr(lineStart, lineEnd - lineStart);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos ||
        !boost::algorithm::iequals(trimmed(line.substr(0, colon)), kContentLength)) {
      continue;
    }
    const std::string_view value = trimmed(line.substr(colon + 1));
    std::uintmax_t length = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (value.empty() || error != std::errc() || end != value.data() + value.size()) return {};
    return length;
  }
  return {};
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
      limits_(limits),
      deadline_(eventLoop),
      started_(Clock::now()),
      lastProgress_(started_) {
  std::ostream request(&request_);
  writeSubmissionRequest(request, reportPath, server_, requestPath_);
  armDeadline();
  resolve(std::move(lookup));
}

void SubmissionClient::resolve(EndpointLookup lookup) {
  const ServerAddress address = splitServerAddress(server_);
  if (lookup) {
    boost::asio::post(eventLoop_, [this, address, lookup = std::move(lookup)] {
      onResolved({}, lookup(address.host, address.service));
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
    socket_.close(ignored);
    return connectTo(position_ + 1);
  }
  // The condition runs after every partial send, so a slow but moving upload is progress.
  boost::asio::async_write(
      socket_, request_,
      [this](const boost::system::error_code& partError, std::size_t sent) {
        noteProgress();
        return boost::asio::transfer_all()(partError, sent);
      },
      [this](const boost::system::error_code& writeError, std::size_t) { onWritten(writeError); });
}

void SubmissionClient::onWritten(const boost::system::error_code& error) {
  noteProgress();
  if (error || abandoned_) return finish();
  boost::asio::async_read_until(
      socket_, response_, kLineEnd,
      [this](const boost::system::error_code& readError, std::size_t) { onStatusLine(readError); });
}

void SubmissionClient::onStatusLine(const boost::system::error_code& error) {
  noteProgress();
  status_ = 0;
  if (error || abandoned_) return finish();
  std::istream statusLine(&response_);
  status_ = readStatusCode(statusLine);
  if (status_ != kStatusOk) return finish();
  boost::asio::async_read_until(
      socket_, response_, kHeadersEnd,
      [this](const boost::system::error_code& readError, std::size_t headerBytes) {
        onHeaders(readError, headerBytes);
      });
}

void SubmissionClient::onHeaders(const boost::system::error_code& error, std::size_t headerBytes) {
  noteProgress();
  if (error || abandoned_) return fail();
  const std::size_t headerSize = std::min(headerBytes, response_.size());
  announcedLength_ =
      contentLengthOf({static_cast<const char*>(response_.data().data()), headerSize});
  response_.consume(headerSize);
  // Body bytes that came with the headers count now, so that an announced length met by them
  // makes the answer whole even if the connection fails or stalls right after them.
  if (!storeReceived()) return fail();
  readContent();
}

void SubmissionClient::readContent() {
  boost::asio::async_read(
      socket_, response_, boost::asio::transfer_at_least(1),
      [this](const boost::system::error_code& error, std::size_t) { onContent(error); });
}

void SubmissionClient::onContent(const boost::system::error_code& error) {
  noteProgress();
  if (!storeReceived()) return fail();
  if (!error && !abandoned_) return readContent();
  endAnswer(error == boost::asio::error::eof);
}

bool SubmissionClient::storeReceived() {
  const auto received = response_.data();
  bodyBytes_ += received.size();
  const bool stored = answer_.append(static_cast<const char*>(received.data()), received.size());
  response_.consume(received.size());
  return stored;
}

void SubmissionClient::endAnswer(bool closedCleanly) {
  // Without a length only the server's orderly close says the body is over; with one, the
  // body is whole once that many bytes have come, however the connection ends after them.
  const bool whole = announcedLength_ ? bodyBytes_ >= *announcedLength_ : closedCleanly;
  if (!whole || !answer_.commit()) return fail();
  finish();
}

void SubmissionClient::fail() {
  status_ = 0;
  finish();
}

void SubmissionClient::finish() {
  done_ = true;
  deadline_.cancel();
  boost::system::error_code ignored;
  socket_.close(ignored);
}

void SubmissionClient::noteProgress() { lastProgress_ = Clock::now(); }

void SubmissionClient::armDeadline() {
  deadline_.expires_at(std::min(lastProgress_ + limits_.stall, started_ + limits_.whole));
  deadline_.async_wait([this](const boost::system::error_code& error) { onDeadline(error); });
}

void SubmissionClient::onDeadline(const boost::system::error_code& error) {
  if (error == boost::asio::error::operation_aborted || done_) return;
  const Clock::time_point now = Clock::now();
  if (now >= started_ + limits_.whole) {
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
