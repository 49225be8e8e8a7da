#include "service/request_framing.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/range/iterator_range.hpp>

#include "service/request_refused.h"

namespace {

namespace http = boost::beast::http;

constexpr std::string_view kChunked = "chunked";

// The transfer codings of every Transfer-Encoding line in order, parameters dropped; empty list
// elements count for nothing, as in any list-valued field.
std::vector<std::string_view> transferCodings(const http::request_header<>& head) {
  std::vector<std::string_view> codings;
  for (const auto& field :
       boost::make_iterator_range(head.equal_range(http::field::transfer_encoding))) {
    std::string_view rest(field.value().data(), field.value().size());
    while (!rest.empty()) {
      const auto comma = rest.find(',');
      std::string_view element = rest.substr(0, comma);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      element = element.substr(0, element.find(';'));
      const auto first = element.find_first_not_of(" \t");
      if (first == std::string_view::npos) continue;
      element = element.substr(first, element.find_last_not_of(" \t") - first + 1);
      codings.push_back(element);
    }
  }
  return codings;
}

}  // namespace

void checkRequestFraming(const http::request_header<>& head) {
  const bool hasTransferEncoding = head.count(http::field::transfer_encoding) != 0;
  if (!hasTransferEncoding) return;
  // A body framed two ways is read one way here and maybe the other way by a proxy in front.
  if (head.count(http::field::content_length) != 0) {
    throw RequestRefused(400, "Content-Length and Transfer-Encoding frame the body twice");
  }
  if (head.version() < 11) {
    throw RequestRefused(400, "Transfer-Encoding has no place in an HTTP/1.0 request");
  }
  const std::vector<std::string_view> codings = transferCodings(head);
  if (codings.empty() || !boost::algorithm::iequals(codings.back(), kChunked)) {
    throw RequestRefused(400, "The last transfer coding must be chunked");
  }
  const auto inner = std::span(codings).first(codings.size() - 1);
  if (std::ranges::any_of(
          inner, [](auto coding) { return boost::algorithm::iequals(coding, kChunked); })) {
    throw RequestRefused(400, "The body is chunked twice");
  }
  if (!inner.empty()) throw RequestRefused(501, "The only transfer coding taken is chunked");
}

std::optional<RequestRefused> refusalOfUnreadRequest(const boost::system::error_code& error) {
  if (error.category() != http::make_error_code(http::error::bad_method).category()) return {};
  switch (static_cast<http::error>(error.value())) {
    case http::error::body_limit:
      return RequestRefused(413, "The request is larger than this service takes");
    case http::error::header_limit:
      return RequestRefused(431, "The request head is larger than this service takes");
    case http::error::bad_line_ending:
    case http::error::bad_method:
    case http::error::bad_target:
    case http::error::bad_version:
    case http::error::bad_field:
    case http::error::bad_value:
    case http::error::bad_obs_fold:
      return RequestRefused(400, "The request is not well-formed HTTP");
    case http::error::bad_content_length:
    case http::error::bad_transfer_encoding:
      return RequestRefused(400, "The body's length is malformed or told more than once");
    case http::error::bad_chunk:
    case http::error::bad_chunk_extension:
      return RequestRefused(400, "The chunks of the body are not well-formed");
    default:
      // The client closed, or stopped before its request ended: nobody waits for an answer.
      return {};
  }
}
