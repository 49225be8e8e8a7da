#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

// Sets the headers every page and every answer to a page request carries: a
// Content-Security-Policy that lets no script run and no other site frame it (for a stored
// report or answer also a sandbox, so that it is never run as a document of this service),
// nosniff, and no caching of what the fleet's machines sent.
void setPageHeaders(boost::beast::http::response<boost::beast::http::string_body>& response,
                    bool sandboxed);
