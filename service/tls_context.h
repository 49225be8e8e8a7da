#pragma once

#include <filesystem>
#include <memory>

namespace boost::asio::ssl {
class context;
}

// The TLS settings of the pages' second port: a certificate (chain) and its private key, both
// PEM files.
struct TlsFiles {
  std::filesystem::path certificate;
  std::filesystem::path key;
};

// A server context for TLS 1.2 and later with `files`; throws std::runtime_error naming the file
// that cannot be used and why, or, in a build without TLS (Windows), saying so.
std::shared_ptr<boost::asio::ssl::context> serverTlsContext(const TlsFiles& files);
