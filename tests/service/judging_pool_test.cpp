// Reports are judged on a pool of threads beside the event loop.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/filesystem/fstream.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <gtest/gtest.h>

#include "assessment/submission_request.h"
#include "tests/support/http_exchange.h"
#include "tests/support/running_compatibility_server.h"

namespace {

using namespace std::chrono_literals;
using boost::property_tree::ptree;

std::string recordedRequest(const char* machine) {
  boost::filesystem::ifstream in(
      boost::filesystem::path(RVB_TEST_DATA) / "reports" / (std::string(machine) + ".xml"),
      std::ios::binary);
  return submissionRequestFor(std::string(std::istreambuf_iterator<char>(in), {}), "127.0.0.1",
                              "/qdppost.php");
}

// Each of `clients` threads sends `request` `times` times; the answers.
std::vector<HttpAnswer> sendFromThreads(unsigned short port, const std::string& request,
                                        int clients, int times) {
  std::vector<std::vector<HttpAnswer>> answers(clients);
  std::vector<std::thread> threads;
  for (int client = 0; client < clients; ++client) {
    threads.emplace_back([&, client] {
      for (int i = 0; i < times; ++i) answers[client].push_back(exchangeHttp(port, request));
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<HttpAnswer> all;
  for (auto& some : answers) all.insert(all.end(), some.begin(), some.end());
  return all;
}

// Reports are judged on the pool while a reload replaces the rules on the event loop: each answer
// is the work of one set of rules throughout, its verdicts, notes and Rules element alike.
TEST(CompatibilityServerJudging, ARuleReloadWhileReportsAreJudgedLeavesEachAnswerWhole) {
  ServiceOptions options;
  options.judgingThreads = 4;
  options.connectionLoops = 3;
  RunningCompatibilityServer server(options);
  const std::shared_ptr<const CompatibilityRules> bundled = bundledRules();
  auto strict = std::make_shared<CompatibilityRules>(*bundled);
  strict->identity = {"Strict rules", "2.0", "2027-01-01"};
  strict->memory.requiredKb = std::numeric_limits<std::uint64_t>::max();
  strict->memory.belowRequiredNote = "More memory than any machine has is required.";

  std::atomic<bool> loaded{false};
  std::thread reloading([&] {
    for (bool strictNext = true; !loaded; strictNext = !strictNext) {
      server.replaceRules(strictNext ? std::shared_ptr<const CompatibilityRules>(strict) : bundled);
    }
  });
  const auto answers = sendFromThreads(server.port(), recordedRequest("desktop"), 8, 25);
  loaded = true;
  reloading.join();

  int byStrict = 0;
  int byBundled = 0;
  for (const HttpAnswer& answer : answers) {
    ASSERT_EQ(answer.status, 200u) << answer.body;
    std::istringstream in(answer.body);
    ptree response;
    boost::property_tree::read_xml(in, response);
    const ptree& document = response.get_child("TavloReadyReport");
    const bool isStrict = document.get<std::string>("Rules") == "Strict rules";
    (isStrict ? byStrict : byBundled) += 1;
    const CompatibilityRules& rules = isStrict ? *strict : *bundled;
    SCOPED_TRACE(rules.identity.name);
    EXPECT_EQ(document.get<std::string>("Rules.<xmlattr>.version"), rules.identity.version);
    EXPECT_NE(document.get<std::string>("Overall.Note")
                  .find("Judged by " + rules.identity.name + " " + rules.identity.version),
              std::string::npos);
    EXPECT_EQ(document.get<std::string>(
                  "Memory.SDRAM.Device.TavloCompatibility.<xmlattr>.status") == "no",
              isStrict);
    EXPECT_EQ(
        document.get<std::string>("Memory.SDRAM.Device.Note") == strict->memory.belowRequiredNote,
        isStrict);
  }
  // Reloads came between the reports, so both sets of rules judged some.
  EXPECT_GT(byStrict, 0);
  EXPECT_GT(byBundled, 0);
}

// A server that goes away while reports are being judged waits for its pool: nothing judged
// afterwards reaches a session or a loop that is gone (the sanitizer build checks it).
TEST(CompatibilityServerJudging, GoingAwayWhileReportsAreJudgedTouchesNothingFreed) {
  ServiceOptions options;
  options.judgingThreads = 2;
  options.connectionLoops = 3;
  auto server = std::make_unique<RunningCompatibilityServer>(options);
  const unsigned short port = server->port();
  const std::string request = recordedRequest("desktop");
  std::atomic<int> answered{0};
  std::vector<std::thread> clients;
  for (int client = 0; client < 8; ++client) {
    clients.emplace_back([&] {
      for (int i = 0; i < 20; ++i) answered += exchangeHttp(port, request).status == 200 ? 1 : 0;
    });
  }
  while (answered < 8) std::this_thread::sleep_for(1ms);
  server.reset();
  for (std::thread& client : clients) client.join();
  EXPECT_LT(answered, 160);
}

// Connections are served on several loops; the caller's, which ends the service when it returns,
// runs after a stop until the exchanges under way on every loop have ended.
TEST(CompatibilityServerLoops, AfterAStopTheCallersLoopRunsUntilEveryLoopsExchangesHaveEnded) {
  using boost::asio::ip::tcp;
  boost::asio::io_context eventLoop;
  ServiceOptions options;
  options.connectionLoops = 3;
  std::optional<CompatibilityServer> server;
  server.emplace(eventLoop, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0),
                 bundledRules(), options);
  const tcp::endpoint endpoint = server->endpoint();
  // As the service's main does: the server goes as soon as the loop returns.
  std::thread serving([&] {
    eventLoop.run();
    server.reset();
  });

  // One connection for each loop, in turn, each with half its request sent.
  const std::string request = recordedRequest("failing_machine");
  const std::size_t half = request.size() / 2;
  boost::asio::io_context clientSide;
  std::vector<tcp::socket> clients;
  for (int i = 0; i < 3; ++i) {
    clients.emplace_back(clientSide).connect(endpoint);
    boost::asio::write(clients.back(), boost::asio::buffer(request.data(), half));
  }
  std::this_thread::sleep_for(200ms);
  boost::asio::post(eventLoop, [&] { server->stop(); });
  const auto answerTo = [&](tcp::socket& client) {
    boost::asio::write(client, boost::asio::buffer(request.data() + half, request.size() - half));
    std::string answer;
    boost::system::error_code end;
    boost::asio::read(client, boost::asio::dynamic_buffer(answer), end);
    client.close();
    return answer.substr(0, answer.find("\r\n"));
  };
  // The caller's loop's own connection ends first; those of the other loops after a while.
  EXPECT_EQ(answerTo(clients[0]), "HTTP/1.0 200 OK");
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(answerTo(clients[1]), "HTTP/1.0 200 OK");
  EXPECT_EQ(answerTo(clients[2]), "HTTP/1.0 200 OK");
  serving.join();
}

}  // namespace
