#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What a server on loopback answered: status 0 when no connection or no status line came.
struct HttpAnswer {
  unsigned status = 0;
  // Names in lower case; a field sent more than once has its values joined by ", ".
  std::map<std::string, std::string> headers;
  std::string body;
};

// Sends the whole `request` to 127.0.0.1:`port` and reads the answer until the server closes;
// from the loopback address `from` when given, so that the server sees another peer.
HttpAnswer exchangeHttp(unsigned short port, const std::string& request,
                        const std::optional<std::string>& from = std::nullopt);

// A GET of `target` with the extra header lines `headers`.
HttpAnswer getHttp(unsigned short port, const std::string& target,
                   const std::vector<std::pair<std::string, std::string>>& headers = {});
