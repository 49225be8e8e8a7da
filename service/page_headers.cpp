#include "service/page_headers.h"

namespace {

namespace http = boost::beast::http;

// The pages have no script; their one style sheet is the service's own; their forms post here.
constexpr const char* kPagePolicy =
    "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; base-uri 'none'; "
    "frame-ancestors 'none'";
constexpr const char* kSandboxPolicy = "default-src 'none'; sandbox; frame-ancestors 'none'";

}  // namespace

void setPageHeaders(http::response<http::string_body>& response, bool sandboxed) {
  response.set("Content-Security-Policy", sandboxed ? kSandboxPolicy : kPagePolicy);
  response.set("X-Content-Type-Options", "nosniff");
  response.set(http::field::x_frame_options, "DENY");
  response.set("Referrer-Policy", "same-origin");
  response.set(http::field::cache_control, "no-store");
}
