// The compatibility service's reading of a request, fed from memory instead of a socket: the
// head, the check of its framing, the body, then the one multipart part that carries the report.
// The first input byte sets how many bytes each read brings (1 to 256), so that line ends and
// chunk sizes fall across reads; the rest is what the client sends. Every refusal must be one
// of the statuses the service answers, an accepted body must be as long as the head says, and a
// report part must lie inside the body.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include "service/report_part.h"
#include "service/request_framing.h"
#include "service/request_refused.h"

namespace {

namespace http = boost::beast::http;

// Far below the service's default, so that large bodies are refused quickly.
constexpr std::uint64_t kBodyLimit = 1 << 20;

void expectStatusAmong(unsigned status, std::initializer_list<unsigned> statuses) {
  if (std::find(statuses.begin(), statuses.end(), status) == statuses.end()) std::abort();
}

// Feeds `sent` to `parser` `chunk` bytes at a time, as reads from a socket would bring it;
// stops after the head when `headOnly`. The parser's error, or none.
boost::system::error_code feed(http::request_parser<http::string_body>& parser,
                               boost::beast::flat_buffer& buffer, std::string_view& sent,
                               std::size_t chunk, bool headOnly) {
  boost::system::error_code error;
  while (!(headOnly ? parser.is_header_done() : parser.is_done())) {
    if (buffer.size() == 0 || error == http::error::need_more) {
      if (sent.empty()) {
        parser.put_eof(error);
        return error;
      }
      const std::size_t size = std::min(chunk, sent.size());
      const auto room = buffer.prepare(size);
      boost::asio::buffer_copy(room, boost::asio::buffer(sent.data(), size));
      buffer.commit(size);
      sent.remove_prefix(size);
    }
    const std::size_t used = parser.put(buffer.data(), error);
    buffer.consume(used);
    if (error && error != http::error::need_more) return error;
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view sent(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t chunk = std::size_t{data[0]} + 1;
  http::request_parser<http::string_body> parser;
  parser.body_limit(kBodyLimit);
  boost::beast::flat_buffer buffer;

  boost::system::error_code error = feed(parser, buffer, sent, chunk, true);
  if (error) {
    if (const auto refused = refusalOfUnreadRequest(error)) {
      expectStatusAmong(refused->status(), {400, 413, 431});
    }
    return 0;
  }
  try {
    checkRequestFraming(parser.get());
  } catch (const RequestRefused& refused) {
    expectStatusAmong(refused.status(), {400, 501});
    return 0;
  }
  // Past the framing check the body is framed one way only.
  const auto& head = parser.get();
  if (head.count(http::field::content_length) != 0 &&
      head.count(http::field::transfer_encoding) != 0) {
    std::abort();
  }
  parser.eager(true);
  error = feed(parser, buffer, sent, chunk, false);
  if (error) {
    if (const auto refused = refusalOfUnreadRequest(error)) {
      expectStatusAmong(refused->status(), {400, 413});
    }
    return 0;
  }
  const std::string& body = parser.get().body();
  if (!parser.chunked() && parser.content_length() && body.size() != *parser.content_length()) {
    std::abort();
  }
  try {
    const std::string part = extractReportPart(std::string(head[http::field::content_type]), body);
    if (body.find(part) == std::string::npos) std::abort();
  } catch (const RequestRefused& refused) {
    expectStatusAmong(refused.status(), {400});
  }
  return 0;
}
