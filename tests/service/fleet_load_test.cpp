// Many machines at once: every report answered, kept exactly once, and kept through a crash.
#include <signal.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <boost/filesystem/fstream.hpp>

#include <gtest/gtest.h>

#include "assessment/submission_request.h"
#include "service/store/report_store.h"
#include "tests/service/service_program.h"
#include "tests/service/store_engines.h"
#include "tests/support/http_exchange.h"
#include "tests/support/running_compatibility_server.h"
#include "tests/support/submission_load.h"

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kMachines = 2000;
constexpr unsigned kClients = 64;

// One submission per machine of a fleet, its reports taken in turn from the recorded machines.
std::vector<std::string> fleetRequests(std::size_t machines) {
  std::vector<std::string> recorded;
  for (const char* machine : {"desktop", "failing_machine", "virtual_machine"}) {
    boost::filesystem::ifstream in(std::string(RVB_TEST_DATA) + "/reports/" + machine + ".xml",
                                   std::ios::binary);
    recorded.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> requests;
  for (std::size_t i = 0; i < machines; ++i) {
    requests.push_back(submissionRequestFor(fleetMachineReport(recorded[i % recorded.size()], i),
                                            "127.0.0.1", "/qdppost.php"));
  }
  return requests;
}

std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

using FleetLoadTest = StoreEngineTest;

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_P(FleetLoadTest, TwoThousandMachinesFromSixtyFourClientsAreEachAnsweredAndKeptOnce) {
  ReportStore store(url_);
  // Connections served on four loops whatever the machine's cores, each writing the log.
  ServiceOptions options = keepingIn(&store);
  options.connectionLoops = 4;
  RunningCompatibilityServer server(options);
  const auto requests = fleetRequests(kMachines);

  const auto timings = sendConcurrently(server.port(), requests, kClients);

  std::size_t answered = 0;
  for (const SubmissionTiming& timing : timings) answered += timing.status == 200 ? 1 : 0;
  EXPECT_EQ(answered, kMachines);
  EXPECT_EQ(single("SELECT COUNT(*) FROM reports"), std::to_string(kMachines));
  EXPECT_EQ(single("SELECT COUNT(DISTINCT uuid) FROM reports"), std::to_string(kMachines));
  EXPECT_EQ(single("SELECT COUNT(*) FROM machines"), std::to_string(kMachines));
  const HttpAnswer csv = getHttp(server.port(), "/machines.csv");
  EXPECT_EQ(lineCount(csv.body), kMachines + 1);
  const std::string log = server.log();
  EXPECT_EQ(occurrences(log, "POST /qdppost.php -> 200\n"), kMachines);
  EXPECT_EQ(lineCount(log), kMachines + 1) << "a line for each exchange, the export's too";
}

// The service killed outright in the middle of a load keeps, once started again, every report it
// had answered.
TEST_P(FleetLoadTest, EveryAnsweredReportOutlivesAKillInTheMiddleOfALoad) {
  const auto requests = fleetRequests(600);
  std::vector<SubmissionTiming> timings;
  {
    ServiceProgram service({"--database", url_}, folder_.path());
    const unsigned short port = service.port();
    ASSERT_NE(port, 0) << service.errors();
    std::atomic<std::size_t> answered{0};
    std::thread load([&] { timings = sendConcurrently(port, requests, kClients, &answered); });
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (answered < 200 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    service.sendSignal(SIGKILL);
    load.join();
    EXPECT_EQ(service.waitForExit(), -1);
  }
  std::set<std::string> answeredUuids;
  for (std::size_t i = 0; i < timings.size(); ++i) {
    if (timings[i].status == 200) answeredUuids.insert(fleetMachineUuid(i));
  }
  ASSERT_GE(answeredUuids.size(), 200u);
  ASSERT_LT(answeredUuids.size(), requests.size()) << "the kill came after the whole load";

  ServiceProgram restarted({"--database", url_}, folder_.path());
  ASSERT_NE(restarted.port(), 0) << restarted.errors();
  const HttpAnswer csv = getHttp(restarted.port(), "/machines.csv");
  ASSERT_EQ(csv.status, 200u);
  for (const std::string& uuid : answeredUuids) {
    EXPECT_NE(csv.body.find("," + uuid + ","), std::string::npos) << uuid;
  }
  EXPECT_EQ(single("SELECT COUNT(*) FROM reports"),
            single("SELECT COUNT(DISTINCT uuid) FROM reports"));
}

// Services behind a load balancer share the database: the runs of one machine that reach
// different services at once still meet in one machine, which keeps its newest reports only.
TEST_P(FleetLoadTest, FourServicesOnOneDatabaseMeetEachMachinesRunsInOneRowAndPruneItOnce) {
  constexpr std::size_t kServices = 4;
  constexpr std::size_t kMachinesRunThrice = 150;
  std::vector<std::unique_ptr<ReportStore>> stores;
  std::vector<std::unique_ptr<RunningCompatibilityServer>> servers;
  for (std::size_t i = 0; i < kServices; ++i) {
    stores.push_back(std::make_unique<ReportStore>(url_, 2));
    servers.push_back(std::make_unique<RunningCompatibilityServer>(keepingIn(stores.back().get())));
  }
  boost::filesystem::ifstream in(std::string(RVB_TEST_DATA) + "/reports/failing_machine.xml",
                                 std::ios::binary);
  const std::string recorded{std::istreambuf_iterator<char>(in), {}};
  // A user's run, root's run and a user's run again of each machine, each to another service.
  std::vector<std::vector<std::string>> requests(kServices);
  for (std::size_t machine = 0; machine < kMachinesRunThrice; ++machine) {
    const std::string root = fleetMachineReport(recorded, machine);
    const std::string runs[] = {userRunOf(root), root, userRunOf(root)};
    for (std::size_t run = 0; run < 3; ++run) {
      requests[(machine + run) % kServices].push_back(
          submissionRequestFor(runs[run], "127.0.0.1", "/qdppost.php"));
    }
  }

  std::vector<std::vector<SubmissionTiming>> timings(kServices);
  std::vector<std::thread> loads;
  for (std::size_t i = 0; i < kServices; ++i) {
    loads.emplace_back(
        [&, i] { timings[i] = sendConcurrently(servers[i]->port(), requests[i], 16); });
  }
  for (std::thread& load : loads) load.join();

  for (std::size_t i = 0; i < kServices; ++i) {
    for (const SubmissionTiming& timing : timings[i]) EXPECT_EQ(timing.status, 200u);
  }
  EXPECT_EQ(single("SELECT COUNT(*) FROM machines"), std::to_string(kMachinesRunThrice));
  EXPECT_EQ(single("SELECT COUNT(*) FROM machines WHERE uuid IS NOT NULL"),
            std::to_string(kMachinesRunThrice));
  EXPECT_EQ(single("SELECT COUNT(*) FROM reports"), std::to_string(2 * kMachinesRunThrice));
  EXPECT_EQ(single("SELECT COUNT(*) FROM machines m JOIN reports r ON r.id = m.latest_report_id"
                   " WHERE r.id = (SELECT MAX(id) FROM reports a WHERE a.machine_id = m.id)"),
            std::to_string(kMachinesRunThrice));
}

RVB_ON_EVERY_ENGINE(FleetLoadTest);

}  // namespace
