#pragma once

#include <string>

// The host to resolve and the service (port) to ask for, taken from the `url` value.
struct ServerAddress {
  std::string host;
  std::string service;
};

// Splits "host", "host:port", "[v6addr]" or "[v6addr]:port". A bare IPv6 address (more than
// one colon, no brackets) is all host. Without a port, or with an empty one, the service is
// "http".
ServerAddress splitServerAddress(const std::string& url);
