// Bounds that keep the service up for everyone: request size, time per client, connections.
#include <chrono>
#include <string>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/filesystem/fstream.hpp>

#include <gtest/gtest.h>

#include "assessment/submission_request.h"
#include "tests/support/http_exchange.h"
#include "tests/support/running_compatibility_server.h"
#include "tests/support/temporary_directory.h"
#include "service/store/database_url.h"
#include "service/store/report_store.h"

namespace {

using namespace std::chrono_literals;
using boost::asio::ip::tcp;

std::string desktopRequest() {
  boost::filesystem::ifstream in(std::string(RVB_TEST_DATA) + "/reports/desktop.xml",
                                 std::ios::binary);
  return submissionRequestFor(std::string(std::istreambuf_iterator<char>(in), {}), "127.0.0.1",
                              "/qdppost.php");
}

// A client that sends the start of a request and then nothing.
class StalledClient {
 public:
  explicit StalledClient(unsigned short port) : socket_(context_) {
    socket_.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    boost::asio::write(socket_,
                       boost::asio::buffer(std::string(
                           "POST /qdppost.php HTTP/1.0\r\nContent-Length: 100000\r\n\r\n<Rep")));
  }
  // Whether the server has closed the connection: a read ends instead of waiting.
  bool closedByServer() {
    std::string rest;
    boost::system::error_code error;
    boost::asio::read(socket_, boost::asio::dynamic_buffer(rest), error);
    return error == boost::asio::error::eof || error == boost::asio::error::connection_reset;
  }

 private:
  boost::asio::io_context context_;
  tcp::socket socket_;
};

class ServiceLimitsTest : public ::testing::Test {
 protected:
  std::string reportsKept() {
    const auto rows = openDatabase(url_)->query("SELECT COUNT(*) FROM reports", {});
    return *rows.at(0).at(0);
  }

  ServiceOptions keeping() {
    ServiceOptions options;
    options.store = &store_;
    return options;
  }

  TemporaryDirectory folder_;
  std::string url_ = "sqlite:" + (folder_.path() / "reports.sqlite").string();
  ReportStore store_{url_};
};

TEST_F(ServiceLimitsTest, ARequestLargerThanTheLimitIsRefused413AndNothingIsKept) {
  ServiceOptions options = keeping();
  options.bodyLimit = 20000;
  RunningCompatibilityServer server(options);
  const std::string request = desktopRequest();
  ASSERT_GT(request.size(), 20000u);

  const HttpAnswer answer = exchangeHttp(server.port(), request);

  EXPECT_EQ(answer.status, 413u);
  EXPECT_EQ(answer.body, "The request is larger than this service takes\n");
  EXPECT_EQ(reportsKept(), "0");
}

TEST_F(ServiceLimitsTest, AReportThatCannotBeJudgedIsRefused400AndNothingIsKept) {
  RunningCompatibilityServer server(keeping());
  for (const char* report : {"<Report>", "<Other/>", "", "<Report><CPU_Information>"}) {
    SCOPED_TRACE(report);
    EXPECT_EQ(exchangeHttp(server.port(), submissionRequestFor(std::string_view(report),
                                                               "127.0.0.1", "/qdppost.php"))
                  .status,
              400u);
  }
  EXPECT_EQ(reportsKept(), "0");
}

TEST_F(ServiceLimitsTest, AClientThatStallsHoldsUpNobodyAndIsDroppedAtItsTimeLimit) {
  ServiceOptions options = keeping();
  options.exchangeTimeLimit = 400ms;
  RunningCompatibilityServer server(options);
  StalledClient stalled(server.port());

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(exchangeHttp(server.port(), desktopRequest()).status, 200u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 400ms);

  EXPECT_TRUE(stalled.closedByServer());
  EXPECT_GE(std::chrono::steady_clock::now() - start, 350ms);
  EXPECT_EQ(reportsKept(), "1");
}

TEST_F(ServiceLimitsTest, BeyondTheConnectionLimitAClientWaitsForAFreeConnection) {
  ServiceOptions options = keeping();
  options.connectionLimit = 2;
  options.exchangeTimeLimit = 500ms;
  RunningCompatibilityServer server(options);
  StalledClient first(server.port());
  StalledClient second(server.port());
  std::this_thread::sleep_for(50ms);

  const auto start = std::chrono::steady_clock::now();
  const HttpAnswer answer = exchangeHttp(server.port(), desktopRequest());
  const auto waited = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(answer.status, 200u);
  EXPECT_GE(waited, 350ms) << "served before a connection was free";
  EXPECT_LT(waited, 5s);
}

}  // namespace
