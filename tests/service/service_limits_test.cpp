// Bounds that keep the service up for everyone: request size, time per client, connections in
// all and per address.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/filesystem/fstream.hpp>

#include <gtest/gtest.h>

#include "assessment/submission_request.h"
#include "service/store/database_url.h"
#include "service/store/report_store.h"
#include "tests/support/http_exchange.h"
#include "tests/support/running_compatibility_server.h"
#include "tests/support/submission_load.h"
#include "tests/support/temporary_directory.h"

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

// Clients from `from` that each send a request line and then a header line every 100 ms, for
// ever, connecting again whenever the server drops them, as long as the object lives.
class TricklingHeads {
 public:
  TricklingHeads(unsigned short port, std::size_t connections, const std::string& from)
      : thread_([=, this] { trickle(port, connections, from); }) {}
  ~TricklingHeads() {
    stopping_ = true;
    thread_.join();
  }
  // How many times the server dropped one of them so far.
  std::size_t dropped() const { return dropped_; }

 private:
  void trickle(unsigned short port, std::size_t connections, const std::string& from) {
    boost::asio::io_context context;
    const tcp::endpoint server(boost::asio::ip::make_address("127.0.0.1"), port);
    auto connected = [&] {
      tcp::socket socket(context);
      socket.open(tcp::v4());
      socket.bind(tcp::endpoint(boost::asio::ip::make_address(from), 0));
      socket.connect(server);
      boost::asio::write(socket,
                         boost::asio::buffer(std::string("POST /qdppost.php HTTP/1.0\r\n")));
      return socket;
    };
    std::vector<tcp::socket> sockets;
    for (std::size_t i = 0; i < connections; ++i) sockets.push_back(connected());
    while (!stopping_) {
      std::this_thread::sleep_for(100ms);
      for (tcp::socket& socket : sockets) {
        boost::system::error_code error;
        boost::asio::write(socket, boost::asio::buffer(std::string("X-Slow: 1\r\n")), error);
        // A write after the server's end fails, at the latest the second one.
        if (error) {
          socket = connected();
          ++dropped_;
        }
      }
    }
  }

  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> dropped_{0};
  std::thread thread_;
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
    // Several loops whatever the machine's cores: a connection that waits its turn is then let
    // in by one that ends on another loop's thread.
    options.connectionLoops = 3;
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

TEST_F(ServiceLimitsTest, AHeadThatTricklesInIsDroppedAtTheHeadTimeLimitAndABodyMayTakeLonger) {
  ServiceOptions options = keeping();
  options.headTimeLimit = 300ms;
  options.exchangeTimeLimit = 5s;
  RunningCompatibilityServer server(options);

  const auto start = std::chrono::steady_clock::now();
  {
    TricklingHeads trickling(server.port(), 1, "127.0.0.1");
    while (trickling.dropped() == 0 && std::chrono::steady_clock::now() - start < 6s) {
      std::this_thread::sleep_for(10ms);
    }
  }
  const auto held = std::chrono::steady_clock::now() - start;
  EXPECT_GE(held, 250ms);
  EXPECT_LT(held, 2s) << "held for the whole time limit, not the head's";

  // The checker's whole head at once, its body only after the head's time limit.
  const std::string request = desktopRequest();
  const auto headEnd = request.find("\r\n\r\n") + 4;
  boost::asio::io_context context;
  tcp::socket socket(context);
  socket.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), server.port()));
  boost::asio::write(socket, boost::asio::buffer(request.substr(0, headEnd)));
  std::this_thread::sleep_for(600ms);
  boost::asio::write(socket, boost::asio::buffer(request.substr(headEnd)));
  std::string answer;
  boost::system::error_code error;
  boost::asio::read(socket, boost::asio::dynamic_buffer(answer), error);
  EXPECT_TRUE(answer.starts_with("HTTP/1.0 200 OK\r\n")) << answer;
  EXPECT_EQ(reportsKept(), "1");
}

// Slow heads from one address would hold every connection; capped per address, they leave the
// other addresses enough that their clients are served as fast as without them.
TEST_F(ServiceLimitsTest, SlowHeadsFromOneAddressLeaveOtherAddressesAtLeastHalfTheirThroughput) {
  ServiceOptions options = keeping();
  options.connectionLimit = 8;
  options.connectionsPerAddressLimit = 2;
  options.headTimeLimit = 1s;
  options.exchangeTimeLimit = 2s;
  RunningCompatibilityServer server(options);
  const std::vector<std::string> requests(60, desktopRequest());

  auto timed = [&] {
    const auto start = std::chrono::steady_clock::now();
    const auto timings = sendConcurrently(server.port(), requests, 4);
    const auto took = std::chrono::steady_clock::now() - start;
    for (const SubmissionTiming& timing : timings) EXPECT_EQ(timing.status, 200u);
    return took;
  };
  const auto alone = timed();
  std::chrono::steady_clock::duration besideSlowHeads;
  {
    TricklingHeads trickling(server.port(), 3 * options.connectionLimit, "127.0.0.2");
    std::this_thread::sleep_for(300ms);
    besideSlowHeads = timed();
  }

  EXPECT_LT(besideSlowHeads, 2 * alone + 300ms)
      << "alone " << std::chrono::duration_cast<std::chrono::milliseconds>(alone).count()
      << " ms, beside slow heads "
      << std::chrono::duration_cast<std::chrono::milliseconds>(besideSlowHeads).count() << " ms";
  EXPECT_EQ(reportsKept(), std::to_string(2 * requests.size()));
}

TEST_F(ServiceLimitsTest, BeyondItsCapAnAddressWaitsItsTurnWhileAnotherIsServedAtOnce) {
  ServiceOptions options = keeping();
  options.connectionsPerAddressLimit = 1;
  options.exchangeTimeLimit = 500ms;
  RunningCompatibilityServer server(options);
  StalledClient stalled(server.port());
  std::this_thread::sleep_for(50ms);

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(exchangeHttp(server.port(), desktopRequest(), "127.0.0.2").status, 200u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 350ms) << "waited for another address";

  start = std::chrono::steady_clock::now();
  EXPECT_EQ(exchangeHttp(server.port(), desktopRequest()).status, 200u);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 350ms) << "served beyond the cap of its address";
  EXPECT_LT(waited, 5s);
}

TEST_F(ServiceLimitsTest, AnAddressWithAsManyWaitingAsTheConnectionLimitIsAnswered503) {
  ServiceOptions options = keeping();
  options.connectionLimit = 2;
  options.connectionsPerAddressLimit = 1;
  RunningCompatibilityServer server(options);
  StalledClient served(server.port());
  StalledClient firstWaiting(server.port());
  StalledClient secondWaiting(server.port());
  std::this_thread::sleep_for(50ms);

  const HttpAnswer answer = exchangeHttp(server.port(), desktopRequest());

  EXPECT_EQ(answer.status, 503u);
  EXPECT_EQ(answer.body, "Too many connections from this address; try again later\n");
  EXPECT_EQ(exchangeHttp(server.port(), desktopRequest(), "127.0.0.2").status, 200u);
}

}  // namespace
