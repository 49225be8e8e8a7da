// The service program through its life with a store: what its start says, which reports it keeps,
// how it answers a load balancer, and how it stops while reports wait for the database.
#include <signal.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem/fstream.hpp>

#include <gtest/gtest.h>

#include "assessment/submission_request.h"
#include "tests/service/service_program.h"
#include "tests/service/store_engines.h"
#include "tests/support/http_exchange.h"
#include "tests/support/submission_load.h"

namespace {

using namespace std::chrono_literals;

const std::string kReport = [] {
  boost::filesystem::ifstream in(std::string(RVB_TEST_DATA) + "/reports/failing_machine.xml",
                                 std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}();

std::string submission(const std::string& report) {
  return submissionRequestFor(report, "127.0.0.1", "/qdppost.php");
}

// One submission of each of `count` machines.
std::vector<std::string> machineSubmissions(std::size_t count) {
  std::vector<std::string> requests;
  for (std::size_t i = 0; i < count; ++i)
    requests.push_back(submission(fleetMachineReport(kReport, i)));
  return requests;
}

std::size_t answeredWith(const std::vector<SubmissionTiming>& timings, unsigned status) {
  return static_cast<std::size_t>(std::count_if(timings.begin(), timings.end(),
                                                [&](const auto& t) { return t.status == status; }));
}

using ServiceLifecycleTest = StoreEngineTest;

TEST_P(ServiceLifecycleTest, TheStartUpLinesNameTheStoreAndHealthSaysItAnswers) {
  ServiceProgram service({"--database", url_, "--keep-reports", "3"}, folder_.path());
  ASSERT_NE(service.port(), 0) << service.errors();
  ASSERT_TRUE(service.waitForOutput("\nStore: ")) << service.output();
  const std::string output = service.output();
  const auto from = output.find("\nStore: ") + 1;
  const std::string line = output.substr(from, output.find('\n', from) - from);
  const std::string kept = ", the newest 3 reports of each machine kept";
  if (GetParam() == Engine::sqlite) {
    EXPECT_EQ(line, "Store: SQLite " + url_.substr(std::string("sqlite:").size()) + kept);
  } else {
    std::smatch parts;
    ASSERT_TRUE(std::regex_search(url_, parts, std::regex("host=(\\S+) dbname=(\\S+)")));
    EXPECT_EQ(
        line.rfind(
            "Store: PostgreSQL database " + parts[2].str() + " on " + parts[1].str() + " port ", 0),
        0u)
        << line;
    EXPECT_TRUE(std::regex_search(line, std::regex(" port [0-9]+" + kept + "$"))) << line;
  }

  const HttpAnswer health = getHttp(service.port(), "/health");
  EXPECT_EQ(health.status, 200u);
  EXPECT_EQ(health.body, "The service and its store answer\n");
}

TEST(ServiceLifecycle, WithoutADatabaseTheStartUpLinesSayNothingIsKeptAndHealthAnswers) {
  TemporaryDirectory folder;
  ServiceProgram service({}, folder.path());
  ASSERT_NE(service.port(), 0) << service.errors();

  EXPECT_TRUE(service.waitForOutput("\nStore: none, reports are not kept\n")) << service.output();
  const HttpAnswer health = getHttp(service.port(), "/health");
  EXPECT_EQ(health.status, 200u);
  EXPECT_EQ(health.body, "The service answers; it keeps no reports\n");
  EXPECT_EQ(
      exchangeHttp(service.port(), "POST /health HTTP/1.0\r\nContent-Length: 0\r\n\r\n").status,
      405u);
}

TEST_P(ServiceLifecycleTest, KeepReportsKeepsTheNewestReportsOfEachMachine) {
  ServiceProgram service({"--database", url_, "--keep-reports", "2"}, folder_.path());
  ASSERT_NE(service.port(), 0) << service.errors();
  // Runs told apart by the account name they carry.
  for (const char* run : {"run 1", "run 2", "run 3", "run 4"}) {
    const std::string report = boost::algorithm::replace_all_copy(fleetMachineReport(kReport, 1),
                                                                  "Sample Customer Ltd", run);
    ASSERT_EQ(exchangeHttp(service.port(), submission(report)).status, 200u) << run;
  }
  ASSERT_EQ(exchangeHttp(service.port(), submission(fleetMachineReport(kReport, 2))).status, 200u);

  const auto kept = database().query("SELECT account_name FROM reports WHERE uuid = ?1 ORDER BY id",
                                     {text(fleetMachineUuid(1))});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(*kept[0][0], "run 3");
  EXPECT_EQ(*kept[1][0], "run 4");
  EXPECT_EQ(single("SELECT COUNT(*) FROM reports WHERE uuid = '" + fleetMachineUuid(2) + "'"), "1");
  EXPECT_EQ(single("SELECT COUNT(*) FROM machines m JOIN reports r ON r.id = m.latest_report_id"
                   " WHERE r.account_name = 'run 4'"),
            "1");
}

TEST(ServiceLifecycle, KeepReportsNeedsADatabaseAndACountAboveZero) {
  TemporaryDirectory folder;
  const std::string database = "sqlite:" + (folder.path() / "reports.sqlite").string();
  const struct {
    const char* name;
    std::vector<std::string> arguments;
  } cases[] = {
      {"no database", {"--keep-reports", "2"}},
      {"zero", {"--keep-reports", "0", "--database", database}},
      {"not a count", {"--keep-reports", "all", "--database", database}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceProgram service(c.arguments, folder.path());
    EXPECT_EQ(service.waitForExit(), 2);
  }
}

constexpr std::size_t kWaitingReports = 16;

// Takes the database's right to write, as another program would, until rollback.
void holdWriting(Database& database, Engine engine) {
  database.beginWriting();
  // PostgreSQL's writers do not exclude each other: a lock on the table makes the service wait.
  if (engine == Engine::postgresql) database.execute("LOCK TABLE machines IN EXCLUSIVE MODE");
}

// Submits the reports from a thread of its own, joined before the test ends whatever fails.
class WaitingSubmissions {
 public:
  explicit WaitingSubmissions(unsigned short port)
      : thread_([this, port] {
          timings_ = sendConcurrently(port, machineSubmissions(kWaitingReports), kWaitingReports);
        }) {}
  ~WaitingSubmissions() {
    if (thread_.joinable()) thread_.join();
  }
  const std::vector<SubmissionTiming>& answers() {
    thread_.join();
    return timings_;
  }

 private:
  std::vector<SubmissionTiming> timings_;
  std::thread thread_;
};

TEST_P(ServiceLifecycleTest, AStopWhileReportsWaitForTheDatabaseStoresAndAnswersEachOnceItIsFree) {
  // The waiting reports' connections spread over loops beside the one the stop ends.
  ServiceProgram service({"--database", url_, "--connection-threads", "3"}, folder_.path());
  ASSERT_NE(service.port(), 0) << service.errors();
  holdWriting(database(), GetParam());
  {
    WaitingSubmissions submissions(service.port());
    // Time to read and judge them all; they then wait for the database.
    std::this_thread::sleep_for(1s);
    service.sendSignal(SIGTERM);
    std::this_thread::sleep_for(300ms);
    database().rollback();

    EXPECT_EQ(answeredWith(submissions.answers(), 200), kWaitingReports);
  }
  EXPECT_EQ(service.waitForExit(), 0) << service.errors();
  EXPECT_EQ(single("SELECT COUNT(*) FROM reports"), std::to_string(kWaitingReports));
  EXPECT_NE(service.output().find("Stopping once the exchanges under way have ended\n"),
            std::string::npos);
}

TEST_P(ServiceLifecycleTest, AStopWhileTheDatabaseStaysLockedRefusesTheWaitingReports503) {
  if (GetParam() == Engine::postgresql) {
    GTEST_SKIP() << "PostgreSQL waits for a lock without a time limit; a second signal ends it";
  }
  ServiceProgram service({"--database", url_}, folder_.path());
  ASSERT_NE(service.port(), 0) << service.errors();
  holdWriting(database(), GetParam());
  const auto start = std::chrono::steady_clock::now();
  {
    WaitingSubmissions submissions(service.port());
    std::this_thread::sleep_for(1s);
    service.sendSignal(SIGTERM);

    EXPECT_EQ(answeredWith(submissions.answers(), 503), kWaitingReports);
    EXPECT_EQ(service.waitForExit(30s), 0) << service.errors();
  }
  // The database's wait for its lock (10 s), once for all of them.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
  database().rollback();
  EXPECT_EQ(single("SELECT COUNT(*) FROM reports"), "0");
}

RVB_ON_EVERY_ENGINE(ServiceLifecycleTest);

}  // namespace
