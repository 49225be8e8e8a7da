#include "assessment/http_answer.h"

#include <algorithm>
#include <charconv>
#include <istream>
#include <string>
#include <string_view>
#include <utility>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/predicate.hpp>

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr const char* kProtocolPrefix = "http";
constexpr const char* kContentLength = "content-length";
constexpr const char* kBlanks = " \t";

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

HttpAnswer::HttpAnswer(BodyStore store) : store_(std::move(store)) {}

std::uint32_t HttpAnswer::takeStatusCode(boost::asio::streambuf& received) {
  std::istream statusLine(&received);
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

bool HttpAnswer::takeHeaders(boost::asio::streambuf& received, std::size_t headerBytes) {
  const std::size_t headerSize = std::min(headerBytes, received.size());
  announcedLength_ =
      contentLengthOf({static_cast<const char*>(received.data().data()), headerSize});
  received.consume(headerSize);
  return takeBody(received);
}

bool HttpAnswer::takeBody(boost::asio::streambuf& received) {
  const auto piece = received.data();
  bodyBytes_ += piece.size();
  const bool stored = store_(static_cast<const char*>(piece.data()), piece.size());
  received.consume(piece.size());
  return stored;
}

bool HttpAnswer::whole(bool closedCleanly) const {
  // Without a length only the server's orderly close says the body is over; with one, the
  // body is whole once that many bytes have come, however the connection ends after them.
  return announcedLength_ ? bodyBytes_ >= *announcedLength_ : closedCleanly;
}
