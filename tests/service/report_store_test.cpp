// Every answered report kept: the same tests on SQLite and on PostgreSQL.
#include "service/store/report_store.h"

#include <algorithm>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include "assessment/submission_request.h"
#include "service/store/database_url.h"
#include "service/store/schema.h"
#include "tests/service/store_engines.h"
#include "tests/support/http_exchange.h"
#include "tests/support/running_compatibility_server.h"
#include "tests/support/submission_load.h"
#include "tests/support/temporary_directory.h"

namespace {

std::string contentOf(const std::string& file) {
  boost::filesystem::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string recordedReport(const std::string& machine) {
  return contentOf(std::string(RVB_TEST_DATA) + "/reports/" + machine + ".xml");
}

HttpAnswer submit(const RunningCompatibilityServer& server, const std::string& report) {
  return exchangeHttp(server.port(), submissionRequestFor(report, "127.0.0.1", "/qdppost.php"));
}

// The report part as the checker sends it: each line ended by LF, and one LF more.
std::string sentPart(const std::string& report) { return report + "\n"; }

using ReportStoreTest = StoreEngineTest;

TEST_P(ReportStoreTest, KeepsEachAnsweredReportWithItsAnswerIdentityAndVerdicts) {
  ReportStore store(url_);
  RunningCompatibilityServer server(keepingIn(&store));
  const struct {
    const char* machine;
    const char* uuid;
    const char* serial;
    const char* hostName;
    const char* macAddresses;
    const char* overall;
    const char* cpu;
  } cases[] = {
      // The desktop's board ships "System Serial Number" where its serial belongs.
      {"desktop", "C8D3A1E0-5B2F-11E9-8A6B-2CFDA1B4E5F6", "<null>", "DESKTOP-7QK2M1L",
       "2C:FD:A1:B4:E5:F6, 5C:F3:70:8A:1B:2C", "no", "no"},
      {"failing_machine", "3A1C5E7F-9B2D-4F60-8E1A-2C3B4D5E6F70", "MXL0123ABC", "OFFICE-PC",
       "00:1F:C6:5A:3B:2C", "no", "no"},
      {"virtual_machine", "7D3F0E42-8C1B-4A6E-9F25-3B7C1D8E0A94", "<null>", "WIN11-GUEST",
       "52:54:00:12:34:56", "no", "no"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.machine);
    const std::string report = recordedReport(c.machine);

    const HttpAnswer answer = submit(server, report);

    ASSERT_EQ(answer.status, 200u) << answer.body;
    const std::string where = " FROM reports WHERE uuid = '" + std::string(c.uuid) + "'";
    EXPECT_EQ(single("SELECT COUNT(*)" + where), "1");
    EXPECT_EQ(single("SELECT answer" + where), answer.body);
    EXPECT_EQ(single("SELECT report" + where), sentPart(report));
    EXPECT_EQ(single("SELECT serial" + where), c.serial);
    EXPECT_EQ(single("SELECT host_name" + where), c.hostName);
    EXPECT_EQ(single("SELECT mac_addresses" + where), c.macAddresses);
    EXPECT_EQ(single("SELECT account_id" + where), "0015000000SAMPLE");
    EXPECT_EQ(single("SELECT account_name" + where), "Sample Customer Ltd");
    EXPECT_EQ(single("SELECT overall" + where), c.overall);
    EXPECT_EQ(single("SELECT cpu" + where), c.cpu);
    EXPECT_EQ(single("SELECT rules_version" + where), "1.1");
    EXPECT_EQ(single("SELECT remote_address" + where), "127.0.0.1");
  }
  EXPECT_EQ(single("SELECT COUNT(*) FROM machines"), "3");
}

TEST_P(ReportStoreTest, AMachineThatReportsAgainKeepsBothReportsAndTheLaterOneIsItsLatest) {
  ReportStore store(url_);
  RunningCompatibilityServer server(keepingIn(&store));
  const std::string report = recordedReport("failing_machine");

  ASSERT_EQ(submit(server, report).status, 200u);
  ASSERT_EQ(submit(server, report).status, 200u);

  EXPECT_EQ(single("SELECT COUNT(*) FROM machines"), "1");
  EXPECT_EQ(single("SELECT COUNT(*) FROM reports"), "2");
  EXPECT_EQ(single("SELECT latest_report_id = (SELECT MAX(id) FROM reports) FROM machines"),
            GetParam() == Engine::sqlite ? "1" : "t");
}

// A store that refuses: 503, and neither the report nor its machine is left behind; the service
// answers again once the database takes reports again.
TEST_P(ReportStoreTest, AReportTheDatabaseRefusesIsAnswered503AndLeavesNothing) {
  ReportStore store(url_);
  RunningCompatibilityServer server(keepingIn(&store));
  if (GetParam() == Engine::sqlite) {
    database().execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON reports BEGIN SELECT RAISE(ABORT, 'disk full'); "
        "END",
        {});
  } else {
    database().execute(
        "CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'disk full'; END "
        "$$ LANGUAGE plpgsql",
        {});
    database().execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON reports FOR EACH ROW EXECUTE FUNCTION refuse()",
        {});
  }

  const HttpAnswer refused = submit(server, recordedReport("desktop"));

  EXPECT_EQ(refused.status, 503u);
  EXPECT_EQ(single("SELECT COUNT(*) FROM reports"), "0");
  EXPECT_EQ(single("SELECT COUNT(*) FROM machines"), "0");

  database().execute(
      GetParam() == Engine::sqlite ? "DROP TRIGGER refuse" : "DROP TRIGGER refuse ON reports", {});
  EXPECT_EQ(submit(server, recordedReport("desktop")).status, 200u);
  EXPECT_EQ(single("SELECT COUNT(*) FROM reports"), "1");
}

// The virtual machine's report with `characters` in its host name and in its monitor's
// description, which the answer repeats, under the declaration `encoding`.
std::string reportHolding(const std::string& characters,
                          const std::string& encoding = "Windows-1252") {
  using boost::algorithm::replace_first_copy;
  return replace_first_copy(
      replace_first_copy(
          replace_first_copy(recordedReport("virtual_machine"), "Windows-1252", encoding),
          "<DNSHostName>WIN11", "<DNSHostName>WIN11" + characters),
      "<Description>Generic", "<Description>Generic" + characters);
}

// An answer with a character XML forbids is one no client can read, and PostgreSQL cuts a text
// at U+0000 and refuses a surrogate.
TEST_P(ReportStoreTest, AReportWithACharacterXmlForbidsIsRefused400AndNothingIsKept) {
  ReportStore store(url_);
  RunningCompatibilityServer server(keepingIn(&store));
  const struct Case {
    const char* name;
    std::string report;
    const char* reason;
  } cases[] = {
      {"reference to U+0000", reportHolding("&#0;"),
       "the report holds the reference &#0; to a character XML does not allow (line 324)"},
      {"reference to U+0001", reportHolding("&#1;"),
       "the report holds the reference &#1; to a character XML does not allow (line 324)"},
      {"reference to a surrogate", reportHolding("&#xD800;"),
       "the report holds the reference &#xD800; to a character XML does not allow (line 324)"},
      {"empty reference, read as U+0000", reportHolding("&#;"),
       "the report holds the reference &#; to a character XML does not allow (line 324)"},
      {"reference to U+FFFF", reportHolding("&#65535;"),
       "the report holds the reference &#65535; to a character XML does not allow (line 324)"},
      {"reference past U+10FFFF, which wraps", reportHolding("&#18446744073709551616;"),
       "the report holds the reference &#18446744073709551616; to a character XML does not allow "
       "(line 324)"},
      {"raw U+0001", reportHolding("\x01"),
       "the report holds the character U+0001, which XML does not allow (line 324)"},
      {"raw U+0000", reportHolding(std::string(1, '\0')),
       "the report holds the character U+0000, which XML does not allow (line 324)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpAnswer answer = submit(server, c.report);
    EXPECT_EQ(answer.status, 400u);
    EXPECT_EQ(answer.body, std::string(c.reason) + "\n");
  }
  EXPECT_EQ(single("SELECT COUNT(*) FROM reports"), "0");
}

TEST_P(ReportStoreTest, CharactersXmlAllowsAreKeptWholeAndAlikeOnBothEngines) {
  ReportStore store(url_);
  RunningCompatibilityServer server(keepingIn(&store));
  const struct Case {
    const char* name;
    std::string report;
    const char* asUtf8;
  } cases[] = {
      {"reference to a tab", reportHolding("&#9;"), "\t"},
      {"reference to e acute", reportHolding("&#xE9;"), "\xC3\xA9"},
      {"reference past the basic plane", reportHolding("&#x1F600;"), "\xF0\x9F\x98\x80"},
      {"Windows-1252 byte", reportHolding("\xE9"), "\xC3\xA9"},
      {"byte Windows-1252 leaves undefined", reportHolding("\x81"), "\xEF\xBF\xBD"},
      {"C1 control under ISO-8859-1", reportHolding("\x81", "ISO-8859-1"), "\xC2\x81"},
      {"ISO-8859-1 declared, read as Windows-1252", reportHolding("\x80", "ISO-8859-1"),
       "\xE2\x82\xAC"},
      {"UTF-8 under a UTF-8 declaration", reportHolding("\xC3\xA9", "utf-8"), "\xC3\xA9"},
      // The checker declares UTF-8 over its code page's bytes where the system names no code set.
      {"bytes that are no UTF-8 under a UTF-8 declaration", reportHolding("\xE9", "utf-8"),
       "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpAnswer answer = submit(server, c.report);
    ASSERT_EQ(answer.status, 200u) << answer.body;
    const std::string latest = " FROM reports ORDER BY id DESC LIMIT 1";
    EXPECT_EQ(single("SELECT host_name" + latest), "WIN11" + std::string(c.asUtf8) + "-GUEST");
    EXPECT_EQ(single("SELECT answer" + latest), answer.body);
    EXPECT_NE(answer.body.find("Generic" + std::string(c.asUtf8) + " Non-PnP"), std::string::npos);
    EXPECT_EQ(single("SELECT report" + latest), sentPart(c.report));
  }
}

TEST_P(ReportStoreTest, TheSchemaIsMigratedOnceAndANewerOneIsRefused) {
  { ReportStore first(url_); }
  { ReportStore second(url_); }
  EXPECT_EQ(single("SELECT COUNT(*) FROM schema_migrations"),
            std::to_string(currentSchemaVersion()));

  database().execute("INSERT INTO schema_migrations (version, applied_at) VALUES (99, 'later')",
                     {});
  try {
    ReportStore newer(url_);
    ADD_FAILURE() << "a newer schema was accepted";
  } catch (const DatabaseError& error) {
    EXPECT_EQ(std::string(error.what()),
              "the database has schema version 99, newer than this service's " +
                  std::to_string(currentSchemaVersion()));
  }
}

// A checker run by a user cannot read the firmware's UUID and serial (readable by root only); one
// run by configuration management, as root, can. Both runs of one machine are one machine.
TEST_P(ReportStoreTest, RunsWithAndWithoutTheFirmwaresIdentityMeetInOneMachine) {
  using boost::algorithm::replace_all_copy;
  const std::string root = recordedReport("failing_machine");
  const std::string user = userRunOf(root);
  const std::string userInLowerCase = replace_all_copy(user, ">OFFICE-PC<", ">office-pc<");
  const std::string namesakeUser = replace_all_copy(user, "00:1F:C6:5A:3B:2C", "00:1F:C6:77:77:77");
  const std::string otherBoard = replace_all_copy(root, "3A1C5E7F-9B2D-4F60-8E1A-2C3B4D5E6F70",
                                                  "9D8C7B6A-5F4E-4D3C-8B2A-190817263544");
  // The desktop has two adapters; the user ran it without its dock, so with one of them.
  const std::string docked = recordedReport("desktop");
  const std::string undockedUser = replace_all_copy(
      userRunOf(docked), "<MACAddress>5C:F3:70:8A:1B:2C</MACAddress>", "<MACAddress/>");
  const struct {
    const char* name;
    std::vector<const std::string*> reports;
    int machines;
    const char* uuid;  // of the one machine, when there is one
  } cases[] = {
      {"a user's run, then root's", {&user, &root}, 1, "3A1C5E7F-9B2D-4F60-8E1A-2C3B4D5E6F70"},
      {"root's run, then a user's", {&root, &user}, 1, "3A1C5E7F-9B2D-4F60-8E1A-2C3B4D5E6F70"},
      {"user, root, user", {&user, &root, &user}, 1, "3A1C5E7F-9B2D-4F60-8E1A-2C3B4D5E6F70"},
      {"the host name in another case",
       {&root, &userInLowerCase},
       1,
       "3A1C5E7F-9B2D-4F60-8E1A-2C3B4D5E6F70"},
      {"one MAC address of two in common",
       {&undockedUser, &docked},
       1,
       "C8D3A1E0-5B2F-11E9-8A6B-2CFDA1B4E5F6"},
      {"another PC of the same name", {&user, &namesakeUser}, 2, nullptr},
      {"another PC of the same name, then root's run", {&namesakeUser, &root}, 2, nullptr},
      {"another board behind the same name and address", {&root, &otherBoard}, 2, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string url = anotherDatabase();
    ReportStore store(url);
    RunningCompatibilityServer server(keepingIn(&store));
    for (const std::string* report : c.reports) ASSERT_EQ(submit(server, *report).status, 200u);

    const auto stored = openDatabase(url);
    const auto value = [&](const std::string& sql) { return *stored->query(sql).at(0).at(0); };
    EXPECT_EQ(value("SELECT COUNT(*) FROM machines"), std::to_string(c.machines));
    EXPECT_EQ(value("SELECT COUNT(*) FROM reports"), std::to_string(c.reports.size()));
    if (c.uuid == nullptr) continue;
    EXPECT_EQ(value("SELECT uuid FROM machines"), c.uuid);
    // The export names the machine by its UUID even when its latest run could not read it.
    EXPECT_NE(getHttp(server.port(), "/machines.csv").body.find(c.uuid), std::string::npos);
  }
}

// A database kept by a service of schema version 1, whose machines were known by a key alone: a
// user's run of OFFICE-PC, kept by its host name and MAC address.
void makeVersionOneDatabase(Database& database) {
  const std::string key = database.generatedKeyType();
  for (const std::string& statement : std::vector<std::string>{
           "CREATE TABLE schema_migrations (version INTEGER NOT NULL PRIMARY KEY,"
           " applied_at TEXT NOT NULL)",
           "INSERT INTO schema_migrations (version, applied_at) VALUES (1, '2026-12-18')",
           "CREATE TABLE machines (id " + key +
               ", machine_key TEXT NOT NULL UNIQUE, latest_report_id BIGINT)",
           "CREATE TABLE reports (id " + key +
               ", machine_id BIGINT NOT NULL REFERENCES machines (id), received_at TEXT NOT NULL,"
               " remote_address TEXT, uuid TEXT, serial TEXT, host_name TEXT, mac_addresses TEXT,"
               " account_id TEXT, account_name TEXT, overall TEXT NOT NULL, cpu TEXT NOT NULL,"
               " memory TEXT NOT NULL, display TEXT NOT NULL, network TEXT NOT NULL,"
               " other TEXT NOT NULL, overall_note TEXT NOT NULL, rules_name TEXT NOT NULL,"
               " rules_version TEXT NOT NULL, rules_date TEXT NOT NULL, report " +
               database.bytesType() + " NOT NULL, answer TEXT NOT NULL)",
           "CREATE INDEX reports_of_machine ON reports (machine_id, id)",
           "INSERT INTO machines (machine_key, latest_report_id)"
           " VALUES ('host=office-pc;mac=00:1F:C6:5A:3B:2C', 1)",
           "INSERT INTO reports (machine_id, received_at, host_name, mac_addresses, overall, cpu,"
           " memory, display, network, other, overall_note, rules_name, rules_version,"
           " rules_date, report, answer) VALUES (1, '2026-12-18T10:22:33Z', 'OFFICE-PC',"
           " '00:1F:C6:5A:3B:2C', 'no', 'no', 'yes', 'yes', 'yes', 'yes', '', 'rules', '1.0',"
           " '2026-12-18', 'report', 'answer')",
       }) {
    database.execute(statement);
  }
}

TEST_P(ReportStoreTest, ADatabaseOfTheFirstSchemaIsMigratedAndItsMachinesAreMetByLaterRuns) {
  makeVersionOneDatabase(database());
  ReportStore store(url_);
  RunningCompatibilityServer server(keepingIn(&store));

  ASSERT_EQ(submit(server, recordedReport("failing_machine")).status, 200u);

  EXPECT_EQ(single("SELECT COUNT(*) FROM schema_migrations"),
            std::to_string(currentSchemaVersion()));
  EXPECT_EQ(single("SELECT COUNT(*) FROM machines"), "1");
  EXPECT_EQ(single("SELECT COUNT(*) FROM reports WHERE machine_id = 1"), "2");
  EXPECT_EQ(single("SELECT uuid FROM machines"), "3A1C5E7F-9B2D-4F60-8E1A-2C3B4D5E6F70");
}

// Services behind a load balancer start together on a database nobody has used yet.
TEST_P(ReportStoreTest, FourServicesStartedTogetherOnAnEmptyDatabaseAllStart) {
  constexpr int kServices = 4;
  std::latch ready(kServices);
  std::vector<std::string> failures(kServices);
  std::vector<std::thread> starts;
  for (int i = 0; i < kServices; ++i) {
    starts.emplace_back([&, i] {
      ready.arrive_and_wait();
      try {
        ReportStore store(url_);
      } catch (const DatabaseError& error) {
        failures[i] = error.what();
      }
    });
  }
  for (std::thread& start : starts) start.join();

  for (int i = 0; i < kServices; ++i) EXPECT_EQ(failures[i], "") << "service " << i;
  EXPECT_EQ(single("SELECT COUNT(*) FROM schema_migrations"),
            std::to_string(currentSchemaVersion()));
}

RVB_ON_EVERY_ENGINE(ReportStoreTest);

// A writer that never pauses, as under a fleet's load: its write-ahead log is copied back into
// the file as it goes and stays bounded, and everything written is in the file.
TEST(ReportStoreInAFile, TheLogOfAWriterThatNeverPausesStaysBoundedAndLosesNothing) {
  constexpr int kCommits = 1000;
  // Sixteen pages a commit, 64 MiB in all.
  const std::string content(64 * 1024, 'x');
  TemporaryDirectory folder;
  const auto file = folder.path() / "reports.sqlite";
  const auto log = file.string() + "-wal";
  auto writing = openDatabase("sqlite:" + file.string());
  writing->execute("CREATE TABLE contents (id INTEGER PRIMARY KEY, content BLOB)");
  std::uintmax_t largestLog = 0;
  for (int i = 0; i < kCommits; ++i) {
    writing->beginWriting();
    writing->execute("INSERT INTO contents (content) VALUES (?1)",
                     {bytes(std::to_string(i) + content)});
    writing->commit();
    largestLog = std::max(largestLog, boost::filesystem::file_size(log));
  }
  EXPECT_LT(largestLog, 24u << 20);

  writing.reset();
  const auto reading = openDatabase("sqlite:" + file.string());
  std::uintmax_t expectedBytes = 0;
  for (int i = 0; i < kCommits; ++i) expectedBytes += std::to_string(i).size() + content.size();
  EXPECT_EQ(reading->query("SELECT COUNT(*), SUM(LENGTH(content)) FROM contents"),
            (std::vector<SqlRow>{{std::to_string(kCommits), std::to_string(expectedBytes)}}));
}

// A database server that goes away: 503 and a line in the log while it is away, and reports are
// kept again once it is back, without a restart of the service.
TEST(ReportStoreOnAServer, TheServiceOutlivesItsDatabaseServer) {
  std::string whyNot;
  TemporaryPostgresql* postgresql = TemporaryPostgresql::shared(whyNot);
  if (postgresql == nullptr) GTEST_SKIP() << whyNot;
  ReportStore store(postgresql->freshDatabase());
  RunningCompatibilityServer server(keepingIn(&store));
  ASSERT_EQ(submit(server, recordedReport("desktop")).status, 200u);

  EXPECT_EQ(getHttp(server.port(), "/health").status, 200u);

  postgresql->stop();
  const HttpAnswer away = submit(server, recordedReport("virtual_machine"));
  const HttpAnswer healthAway = getHttp(server.port(), "/health");
  const std::string log = server.log();
  postgresql->start();

  EXPECT_EQ(away.status, 503u);
  EXPECT_EQ(healthAway.status, 503u) << "a load balancer would still send reports here";
  EXPECT_EQ(getHttp(server.port(), "/health").status, 200u);
  EXPECT_NE(log.find("POST /qdppost.php -> not stored: "), std::string::npos) << log;
  EXPECT_EQ(submit(server, recordedReport("failing_machine")).status, 200u) << server.log();
  EXPECT_EQ(getHttp(server.port(), "/machines.csv").body.find("7D3F0E42"), std::string::npos)
      << "the report answered 503 was kept";
}

// Pages read reports one at a time; compressing each as it was stored cost PostgreSQL's server
// more than the rest of storing it.
TEST(ReportStoreOnAServer, ReportsAndAnswersAreKeptUncompressed) {
  std::string whyNot;
  TemporaryPostgresql* postgresql = TemporaryPostgresql::shared(whyNot);
  if (postgresql == nullptr) GTEST_SKIP() << whyNot;
  const std::string url = postgresql->freshDatabase();
  ReportStore store(url);
  RunningCompatibilityServer server(keepingIn(&store));
  ASSERT_EQ(submit(server, recordedReport("desktop")).status, 200u);

  const auto stored = openDatabase(url);
  const auto rows = stored->query(
      "SELECT octet_length(report), pg_column_compression(report),"
      " pg_column_compression(answer) FROM reports");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_GT(std::stoi(*rows[0][0]), 2000) << "too small a report to be compressed at all";
  EXPECT_EQ(rows[0][1], std::nullopt) << *rows[0][1];
  EXPECT_EQ(rows[0][2], std::nullopt) << *rows[0][2];
}

}  // namespace
