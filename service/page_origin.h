#pragma once

#include <string_view>

// Whether a request that changes the store comes from a page of this service: its Origin header,
// or without one its Referer, names the scheme ("https" over TLS, else "http") and the `host`
// the request was sent to. A form of another site that a browser was made to send names that
// site, or "null", and is refused; so is a request that names neither.
bool comesFromThisService(std::string_view origin, std::string_view referer, std::string_view host,
                          bool secure);
