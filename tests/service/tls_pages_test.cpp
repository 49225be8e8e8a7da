// The pages over TLS on a second port, with a certificate made for the test run.
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>

#include <gtest/gtest.h>

#include "assessment/submission_request.h"
#include "service/store/report_store.h"
#include "service/tls_context.h"
#include "tests/support/http_exchange.h"
#include "tests/support/running_compatibility_server.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/throwaway_certificate.h"

namespace {

namespace ssl = boost::asio::ssl;
using boost::asio::ip::tcp;

// Sends `request` over TLS to 127.0.0.1:`port`, checking the service's certificate against
// `certificate`, and reads the answer until the service closes; the status line and the rest.
std::string exchangeTls(unsigned short port, const boost::filesystem::path& certificate,
                        const std::string& request) {
  boost::asio::io_context context;
  ssl::context tls(ssl::context::tls_client);
  tls.load_verify_file(certificate.string());
  ssl::stream<tcp::socket> stream(context, tls);
  stream.set_verify_mode(ssl::verify_peer);
  stream.set_verify_callback(ssl::host_name_verification("127.0.0.1"));
  stream.lowest_layer().connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
  stream.handshake(ssl::stream_base::client);
  boost::asio::write(stream, boost::asio::buffer(request));
  std::string answer;
  boost::system::error_code error;
  char chunk[4096];
  while (true) {
    const std::size_t got = stream.read_some(boost::asio::buffer(chunk), error);
    answer.append(chunk, got);
    if (error) break;
  }
  return answer;
}

class TlsPagesTest : public ::testing::Test {
 protected:
  TlsPagesTest()
      : certificate_(folder_.path()),
        store_("sqlite:" + (folder_.path() / "reports.sqlite").string()) {}

  ServiceOptions tlsOptions() {
    ServiceOptions options;
    options.store = &store_;
    options.pageToken = "s3cret-token";
    options.tlsContext =
        serverTlsContext({certificate_.certificate.string(), certificate_.key.string()});
    options.tlsEndpoint = tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0);
    // TLS sessions on loops beside the one that accepts, whatever the machine's cores.
    options.connectionLoops = 3;
    return options;
  }

  TemporaryDirectory folder_;
  ThrowawayCertificate certificate_;
  ReportStore store_;
};

TEST_F(TlsPagesTest, PagesComeOverTlsWithTheTokenAsAPassword) {
  RunningCompatibilityServer server(tlsOptions());
  ASSERT_NE(server.tlsPort(), 0);
  ASSERT_NE(server.tlsPort(), server.port());

  const std::string page = exchangeTls(
      server.tlsPort(), certificate_.certificate,
      "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic YWRtaW46czNjcmV0LXRva2Vu\r\n\r\n");
  const std::string refused = exchangeTls(server.tlsPort(), certificate_.certificate,
                                          "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");

  EXPECT_TRUE(page.starts_with("HTTP/1.1 200 OK\r\n")) << page.substr(0, 300);
  EXPECT_NE(page.find("machines 0-0 of 0"), std::string::npos);
  EXPECT_TRUE(refused.starts_with("HTTP/1.1 401 ")) << refused.substr(0, 300);
  EXPECT_NE(refused.find("WWW-Authenticate: Basic realm="), std::string::npos);
  // A change over TLS names the https origin.
  const std::string post =
      "POST /machines/1/delete HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer "
      "s3cret-token\r\n"
      "Content-Length: 0\r\n";
  EXPECT_TRUE(exchangeTls(server.tlsPort(), certificate_.certificate,
                          post + "Origin: http://127.0.0.1\r\n\r\n")
                  .starts_with("HTTP/1.1 403 "));
  EXPECT_TRUE(exchangeTls(server.tlsPort(), certificate_.certificate,
                          post + "Origin: https://127.0.0.1\r\n\r\n")
                  .starts_with("HTTP/1.1 404 "))
      << "past the checks: there is no machine 1";
}

// The checker sends its reports in plain HTTP: the first port stays as it was.
TEST_F(TlsPagesTest, TheSubmissionPortStaysPlainHttp) {
  RunningCompatibilityServer server(tlsOptions());
  std::ifstream in(std::string(RVB_TEST_DATA) + "/reports/desktop.xml", std::ios::binary);
  const std::string report{std::istreambuf_iterator<char>(in), {}};

  EXPECT_EQ(
      exchangeHttp(server.port(), submissionRequestFor(report, "127.0.0.1", "/qdppost.php")).status,
      200u);
  EXPECT_EQ(getHttp(server.port(), "/", {{"Authorization", "Bearer s3cret-token"}}).status, 200u)
      << "from this machine the plain port serves pages too";
  EXPECT_THROW(exchangeTls(server.port(), certificate_.certificate, "GET / HTTP/1.1\r\n\r\n"),
               boost::system::system_error);
}

TEST_F(TlsPagesTest, ACertificateOrKeyThatCannotBeUsedIsNamed) {
  TemporaryDirectory other;
  const ThrowawayCertificate another(other.path());
  const auto missing = folder_.path() / "missing.pem";
  const struct {
    const char* name;
    TlsFiles files;
    std::string starts;
  } cases[] = {
      {"no certificate file",
       {missing.string(), certificate_.key.string()},
       missing.string() + ": no certificate: "},
      {"the key as certificate",
       {certificate_.key.string(), certificate_.key.string()},
       certificate_.key.string() + ": no certificate: "},
      {"no key file",
       {certificate_.certificate.string(), missing.string()},
       missing.string() + ": no private key: "},
      {"another certificate's key",
       {certificate_.certificate.string(), another.key.string()},
       another.key.string() + ": no private key: key values mismatch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      serverTlsContext(c.files);
      ADD_FAILURE() << "taken";
    } catch (const std::runtime_error& error) {
      EXPECT_TRUE(std::string(error.what()).starts_with(c.starts)) << error.what();
    }
  }
}

}  // namespace
