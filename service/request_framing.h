#pragma once

#include <optional>

#include <boost/beast/http/fields.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/system/error_code.hpp>

#include "service/request_refused.h"

// Throws RequestRefused when the head just read frames its body in a way this service does not
// take: 400 for a body framed two ways (Content-Length beside Transfer-Encoding, or any
// Transfer-Encoding in HTTP/1.0) or chunked not the last coding, 501 for a transfer coding
// other than chunked.
void checkRequestFraming(const boost::beast::http::request_header<>& head);

// The refusal that answers a request whose reading failed with `error`: 413 for a body over the
// limit, 431 for a head over the limit, 400 for anything else the parser refused; nullopt when
// the connection failed, timed out or ended early, and nobody waits for an answer.
std::optional<RequestRefused> refusalOfUnreadRequest(const boost::system::error_code& error);
