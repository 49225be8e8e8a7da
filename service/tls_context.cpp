#include "service/tls_context.h"

#include <stdexcept>
#include <string>

#include <boost/asio/ssl/context.hpp>

namespace ssl = boost::asio::ssl;

std::shared_ptr<ssl::context> serverTlsContext(const TlsFiles& files) {
  auto context = std::make_shared<ssl::context>(ssl::context::tls_server);
  context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                       ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 |
                       ssl::context::single_dh_use);
  boost::system::error_code error;
  context->use_certificate_chain_file(files.certificate.string(), error);
  if (error) {
    throw std::runtime_error(files.certificate.string() + ": no certificate: " + error.message());
  }
  context->use_private_key_file(files.key.string(), ssl::context::pem, error);
  // Also refused: a key that is not the certificate's, which would fail every handshake.
  if (error) throw std::runtime_error(files.key.string() + ": no private key: " + error.message());
  return context;
}
