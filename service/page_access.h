#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <boost/asio/ip/address.hpp>

// The token in `file`, white space around it dropped. Throws std::runtime_error when the file
// cannot be read or holds no token.
std::string readPageToken(const std::filesystem::path& file);

// Whether `authorization` (the header's value) is the scheme "Bearer" in any case, one or more
// spaces and `token`; the comparison takes as long whatever the bytes, so that timing tells
// nothing of the token.
bool bearerMatches(std::string_view authorization, std::string_view token);

// Whether listening on `address` reaches this machine only.
bool reachesOnlyThisMachine(const boost::asio::ip::address& address);

// Whether `authorization` is "Basic " and the base64 of a user name (any), a colon and `token`,
// as a browser sends it; compared like bearerMatches.
bool basicMatches(std::string_view authorization, std::string_view token);

// Whether pages go over plain HTTP to `sender`: to this machine always, to others only when the
// service was told to allow it (--allow-plain-http); else only over TLS.
bool servesPagesInPlainTo(const boost::asio::ip::address& sender, bool allowPlainHttp);
