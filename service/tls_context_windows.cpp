#include <stdexcept>

#include "service/tls_context.h"

// No OpenSSL is built for Windows: the service there judges the launcher's runs on loopback.
std::shared_ptr<boost::asio::ssl::context> serverTlsContext(const TlsFiles&) {
  throw std::runtime_error("this build of the service serves no TLS");
}
