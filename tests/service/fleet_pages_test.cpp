// The fleet page, the machine pages and the exports, on SQLite and on PostgreSQL.
#include <sstream>
#include <string>

#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem/fstream.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <gtest/gtest.h>

#include "assessment/submission_request.h"
#include "service/store/report_store.h"
#include "tests/service/store_engines.h"
#include "tests/support/http_exchange.h"
#include "tests/support/running_compatibility_server.h"
#include "tests/support/text_lines.h"

namespace {

constexpr const char* kScript = "<script>alert(1)</script>";

std::string recordedReport(const std::string& machine) {
  boost::filesystem::ifstream in(std::string(RVB_TEST_DATA) + "/reports/" + machine + ".xml",
                                 std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The desktop's report from a machine whose host name is a script and whose serial a formula.
std::string hostileReport() {
  std::string report = recordedReport("desktop");
  boost::algorithm::replace_all(report, "DESKTOP-7QK2M1L", "&lt;script&gt;alert(1)&lt;/script&gt;");
  boost::algorithm::replace_all(report, "C8D3A1E0-5B2F-11E9-8A6B-2CFDA1B4E5F6",
                                "11111111-2222-3333-4444-555555555555");
  boost::algorithm::replace_all(report, "System Serial Number", "=HYPERLINK(\"x\",\"y\")");
  return report;
}

class FleetPagesTest : public StoreEngineTest {
 protected:
  void SetUp() override {
    StoreEngineTest::SetUp();
    if (IsSkipped()) return;
    store_ = std::make_unique<ReportStore>(url_);
    server_ = std::make_unique<RunningCompatibilityServer>(keepingIn(store_.get()));
    for (const std::string& report : {recordedReport("desktop"), recordedReport("failing_machine"),
                                      recordedReport("virtual_machine"), hostileReport()}) {
      ASSERT_EQ(
          exchangeHttp(server_->port(), submissionRequestFor(report, "127.0.0.1", "/qdppost.php"))
              .status,
          200u);
    }
  }

  HttpAnswer get(const std::string& target) { return getHttp(server_->port(), target); }

  HttpAnswer post(const std::string& target,
                  const std::vector<std::pair<std::string, std::string>>& headers) {
    std::string request =
        "POST " + target +
        " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nConnection: close\r\n";
    for (const auto& [name, value] : headers) request += name + ": " + value + "\r\n";
    return exchangeHttp(server_->port(), request + "\r\n");
  }

  std::string officeId() {
    return single("SELECT id FROM machines WHERE machine_key LIKE '%MXL0123ABC%'");
  }

  std::unique_ptr<ReportStore> store_;
  std::unique_ptr<RunningCompatibilityServer> server_;
};

TEST_P(FleetPagesTest, CsvListsEachMachineOnceWithItsLatestVerdicts) {
  const HttpAnswer csv = get("/machines.csv");

  ASSERT_EQ(csv.status, 200u) << csv.body;
  EXPECT_EQ(csv.headers.at("content-type"), "text/csv; charset=utf-8");
  const auto rows = lines(csv.body);
  ASSERT_EQ(rows.size(), 5u) << csv.body;
  EXPECT_EQ(rows[0],
            "machine_id,host_name,serial,uuid,mac_addresses,account_id,account_name,received_at,"
            "overall,CPU,Memory,Display,Network,Other,overall_note,rules,rules_version,reports");
  // By host name: the script's "<" sorts first; its serial is defused and quoted.
  EXPECT_EQ(rows[1].substr(rows[1].find(',') + 1, 60),
            "<script>alert(1)</script>,\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\",1111111");
  EXPECT_NE(rows[2].find(",DESKTOP-7QK2M1L,,C8D3A1E0-5B2F-11E9-8A6B-2CFDA1B4E5F6,"),
            std::string::npos)
      << rows[2];
  EXPECT_NE(rows[3].find(",OFFICE-PC,MXL0123ABC,"), std::string::npos) << rows[3];
  EXPECT_NE(rows[3].find(",0015000000SAMPLE,Sample Customer Ltd,"), std::string::npos) << rows[3];
}

TEST_P(FleetPagesTest, FiltersPickTheMachinesByVerdictAndCategory) {
  const struct {
    const char* name;
    const char* query;
    std::size_t machines;
  } cases[] = {
      {"all", "", 4},
      {"not compatible overall", "?verdict=no", 4},
      {"compatible overall", "?verdict=yes", 0},
      {"memory undetermined", "?verdict=unknown&category=Memory", 1},
      {"memory undetermined, in the older word", "?verdict=maybe&category=Memory", 1},
      {"memory anything but yes", "?category=Memory", 1},
      // The desktops' software adapters are not judged, so their network is compatible too.
      {"network compatible", "?category=Network&verdict=yes", 4},
      {"network anything but yes", "?category=Network", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpAnswer csv = get(std::string("/machines.csv") + c.query);
    const HttpAnswer json = get(std::string("/machines.json") + c.query);

    ASSERT_EQ(csv.status, 200u) << csv.body;
    EXPECT_EQ(lines(csv.body).size(), c.machines + 1) << csv.body;
    ASSERT_EQ(json.status, 200u) << json.body;
    boost::property_tree::ptree parsed;
    std::istringstream in(json.body);
    boost::property_tree::read_json(in, parsed);
    EXPECT_EQ(parsed.size(), c.machines) << json.body;
  }
}

TEST_P(FleetPagesTest, AFilterValueThatIsNotAllowedIsRefused) {
  for (const char* target :
       {"/machines.csv?verdict=perhaps", "/machines.json?category=Disk", "/?verdict=YES"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(get(target).status, 400u);
  }
}

TEST_P(FleetPagesTest, JsonCarriesTheFieldsOfTheCsv) {
  const HttpAnswer json = get("/machines.json?verdict=no&category=CPU");

  boost::property_tree::ptree parsed;
  std::istringstream in(json.body);
  boost::property_tree::read_json(in, parsed);
  ASSERT_EQ(parsed.size(), 4u);
  const auto& first = parsed.begin()->second;
  EXPECT_EQ(first.get<std::string>("host_name"), kScript);
  EXPECT_EQ(first.get<std::string>("uuid"), "11111111-2222-3333-4444-555555555555");
  EXPECT_EQ(first.get<std::string>("CPU"), "no");
  EXPECT_EQ(first.get<std::string>("rules"), "Veltrane bundled rules");
  EXPECT_EQ(json.body.find(kScript), std::string::npos) << "no markup in the JSON text";
}

TEST_P(FleetPagesTest, PagesShowWhatCameFromAReportAsText) {
  const HttpAnswer fleet = get("/");
  ASSERT_EQ(fleet.status, 200u);
  EXPECT_EQ(fleet.headers.at("content-type"), "text/html; charset=utf-8");
  EXPECT_EQ(fleet.body.find(kScript), std::string::npos);
  EXPECT_NE(fleet.body.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(fleet.body.find("OFFICE-PC"), std::string::npos);

  const auto link = fleet.body.find("<a href=\"/machines/");
  ASSERT_NE(link, std::string::npos);
  const std::string target = fleet.body.substr(link + 9, fleet.body.find('"', link + 9) - link - 9);
  const HttpAnswer machine = get(target);
  ASSERT_EQ(machine.status, 200u) << target;
  EXPECT_EQ(machine.body.find(kScript), std::string::npos);
  EXPECT_NE(machine.body.find("<h1>Machine &lt;script&gt;alert(1)&lt;/script&gt;</h1>"),
            std::string::npos);
  // The rows of the latest answer, and the report that gave it.
  EXPECT_NE(machine.body.find("but it is switched off: enable Intel VT-x or AMD-V"),
            std::string::npos);
  EXPECT_NE(machine.body.find("<h2>Reports</h2>"), std::string::npos);
  EXPECT_EQ(get("/machines/999999").status, 404u);
}

TEST_P(FleetPagesTest, AMachinePageListsEveryReportTheLatestFirst) {
  ASSERT_EQ(exchangeHttp(server_->port(), submissionRequestFor(recordedReport("failing_machine"),
                                                               "127.0.0.1", "/qdppost.php"))
                .status,
            200u);
  const std::string id = single("SELECT id FROM machines WHERE machine_key LIKE '%MXL0123ABC%'");

  const HttpAnswer page = get("/machines/" + id);

  ASSERT_EQ(page.status, 200u);
  const std::string reports = page.body.substr(page.body.find("<h2>Reports</h2>"));
  std::size_t rows = 0;
  for (auto at = reports.find("<tr><td>"); at != std::string::npos;
       at = reports.find("<tr><td>", at + 1)) {
    ++rows;
  }
  EXPECT_EQ(rows, 2u) << reports;
}

TEST_P(FleetPagesTest, AMachinePageShowsEveryAddressItSentFrom) {
  const std::string id = single("SELECT id FROM machines WHERE machine_key LIKE '%MXL0123ABC%'");

  const HttpAnswer page = get("/machines/" + id);

  ASSERT_EQ(page.status, 200u);
  EXPECT_NE(page.body.find("<tr><th>Sent from</th><td>127.0.0.1</td></tr>"), std::string::npos)
      << page.body;
}

// A page that a browser was led to by another site's name (DNS rebinding) names that site.
TEST_P(FleetPagesTest, PagesAnswerOnlyToTheNamesOfThisService) {
  const std::string id = single("SELECT id FROM machines WHERE machine_key LIKE '%MXL0123ABC%'");
  for (const std::string& target :
       std::vector<std::string>{"/", "/machines.csv", "/machines.json", "/machines/" + id}) {
    SCOPED_TRACE(target);
    for (const char* host : {"attacker.example", "attacker.example:80", ""}) {
      SCOPED_TRACE(host);
      const HttpAnswer answer = exchangeHttp(
          server_->port(), "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
      EXPECT_EQ(answer.status, 421u);
      EXPECT_EQ(answer.body.find("OFFICE-PC"), std::string::npos);
    }
    EXPECT_EQ(exchangeHttp(server_->port(), "GET " + target + " HTTP/1.0\r\n\r\n").status, 421u);
    for (const std::string& host :
         std::vector<std::string>{"localhost", "127.0.0.1:" + std::to_string(server_->port())}) {
      EXPECT_EQ(
          exchangeHttp(server_->port(), "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n")
              .status,
          200u);
    }
  }
  // The checker names its server as the user gave it: submissions take any name.
  EXPECT_EQ(
      exchangeHttp(server_->port(), submissionRequestFor(recordedReport("desktop"),
                                                         "compat.example.org", "/qdppost.php"))
          .status,
      200u);
}

TEST_P(FleetPagesTest, TextFromARequestCannotForgeALogLine) {
  const HttpAnswer refused = get("/?verdict=x%22%0APOST%20/qdppost.php%20-%3E%20200%1B[31m");

  EXPECT_EQ(refused.status, 400u);
  EXPECT_EQ(refused.body.find('\n'), refused.body.size() - 1) << refused.body;
  EXPECT_EQ(refused.body.find('\x1b'), std::string::npos) << refused.body;
  for (const std::string& line : lines(server_->log())) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(line.starts_with("POST /qdppost.php -> 200\"")) << "a forged line";
    EXPECT_EQ(line.find('\x1b'), std::string::npos);
  }
}

TEST_P(FleetPagesTest, AMachinePageOpensEachReportAsSentAndComparesTwo) {
  std::string better = recordedReport("failing_machine");
  boost::algorithm::replace_all(better, "<VmxSupport>0</VmxSupport>", "<VmxSupport>1</VmxSupport>");
  ASSERT_EQ(exchangeHttp(server_->port(), submissionRequestFor(better, "127.0.0.1", "/qdppost.php"))
                .status,
            200u);
  const std::string id = officeId();
  const std::string older = single("SELECT MIN(id) FROM reports WHERE machine_id = " + id);
  const std::string newer = single("SELECT MAX(id) FROM reports WHERE machine_id = " + id);

  const HttpAnswer page = get("/machines/" + id);
  EXPECT_NE(page.body.find("<a href=\"/reports/" + older + "/answer.xml\">answer</a>"),
            std::string::npos);
  EXPECT_NE(page.body.find("<a href=\"/reports/" + newer + "/report.xml\">report</a>"),
            std::string::npos);
  EXPECT_NE(page.body.find("action=\"/machines/" + id + "/compare\""), std::string::npos);

  const struct {
    std::string target;
    std::string body;
    const char* contentType;
  } parts[] = {
      {"/reports/" + older + "/answer.xml",
       single("SELECT answer FROM reports WHERE id = " + older), "application/xml; charset=utf-8"},
      {"/reports/" + newer + "/report.xml",
       single("SELECT report FROM reports WHERE id = " + newer), "application/xml"},
  };
  for (const auto& part : parts) {
    SCOPED_TRACE(part.target);
    const HttpAnswer answer = get(part.target);
    ASSERT_EQ(answer.status, 200u);
    EXPECT_EQ(answer.body, part.body);
    EXPECT_EQ(answer.headers.at("content-type"), part.contentType);
    EXPECT_EQ(answer.headers.at("x-content-type-options"), "nosniff");
    EXPECT_NE(answer.headers.at("content-security-policy").find("sandbox"), std::string::npos);
  }
  EXPECT_EQ(get("/reports/999999/answer.xml").status, 404u);

  const HttpAnswer compared = get("/machines/" + id + "/compare?a=" + newer + "&b=" + older);
  ASSERT_EQ(compared.status, 200u) << compared.body;
  // The earlier report on the left, whichever order they were named in; only CPU changed.
  EXPECT_NE(compared.body.find("<tr><th>CPU</th><td class=\"no\">Not compatible</td>"
                               "<td class=\"yes\">Compatible</td><td>changed</td></tr>"),
            std::string::npos)
      << compared.body;
  EXPECT_NE(compared.body.find("<td>This processor has no hardware virtualisation (Intel VT-x or "
                               "AMD-V), which Veltrane needs: replace the machine.</td><td></td>"),
            std::string::npos);
  EXPECT_NE(compared.body.find("<tr><th>Memory</th><td class=\"unknown\">Undetermined</td>"
                               "<td class=\"unknown\">Undetermined</td><td></td></tr>"),
            std::string::npos);
  const std::string other = single("SELECT MIN(id) FROM reports WHERE machine_id <> " + id);
  EXPECT_EQ(get("/machines/" + id + "/compare?a=" + other + "&b=" + newer).status, 404u)
      << "a report of another machine";
  EXPECT_EQ(get("/machines/" + id + "/compare?a=" + older).status, 400u);
}

TEST_P(FleetPagesTest, MachinesNotSeenForLongAreMarkedAndListed) {
  const std::string id = officeId();
  database().execute("UPDATE reports SET received_at = '2020-01-02T03:04:05Z' WHERE machine_id = " +
                     id);

  const HttpAnswer stale = get("/?stale=1");
  const HttpAnswer all = get("/");

  EXPECT_NE(stale.body.find("machines 1-1 of 1"), std::string::npos) << stale.body;
  EXPECT_NE(stale.body.find(">OFFICE-PC</a><span class=\"tag\">stale</span>"), std::string::npos);
  EXPECT_NE(all.body.find("Not seen for 30 days<b>1</b>"), std::string::npos);
  EXPECT_EQ(lines(get("/machines.csv?stale=1").body).size(), 2u);
  EXPECT_NE(get("/machines/" + id).body.find("Stale: no report for a long time."),
            std::string::npos);
}

// A form of another site that a browser is made to post carries that site's origin.
TEST_P(FleetPagesTest, RetiringAndDeletingNeedAFormOfThisService) {
  const std::string id = officeId();
  const std::string retire = "/machines/" + id + "/retire";
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> headers;
  } refused[] = {
      {"neither origin nor referer", {}},
      {"another site", {{"Origin", "http://attacker.example"}}},
      {"an opaque origin", {{"Origin", "null"}}},
      {"TLS origin on the plain port", {{"Origin", "https://127.0.0.1"}}},
      {"another site's page", {{"Referer", "http://attacker.example/127.0.0.1/"}}},
      {"a name that only starts like this one",
       {{"Referer", "http://127.0.0.1.attacker.example/"}}},
      {"another site, whatever the referer",
       {{"Origin", "http://attacker.example"}, {"Referer", "http://127.0.0.1/"}}},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(post(retire, c.headers).status, 403u);
  }
  EXPECT_EQ(lines(get("/machines.csv").body).size(), 5u) << "nothing retired";

  const HttpAnswer confirmation = get(retire);
  EXPECT_NE(confirmation.body.find("<form method=\"post\" action=\"" + retire + "\">"),
            std::string::npos);
  const HttpAnswer retired = post(retire, {{"Origin", "http://127.0.0.1"}});
  EXPECT_EQ(retired.status, 303u);
  EXPECT_EQ(retired.headers.at("location"), "/machines/" + id);
  EXPECT_EQ(lines(get("/machines.csv").body).size(), 4u);
  EXPECT_EQ(get("/").body.find("OFFICE-PC"), std::string::npos);
  EXPECT_NE(get("/?retired=1").body.find("OFFICE-PC"), std::string::npos);
  EXPECT_EQ(lines(get("/machines.csv?retired=1").body).size(), 2u);
  EXPECT_NE(get("/machines/" + id).body.find("Retired: hidden"), std::string::npos);
  EXPECT_EQ(single("SELECT COUNT(*) FROM reports WHERE machine_id = " + id), "1") << "kept";
  // It reports again: it is in use after all.
  ASSERT_EQ(exchangeHttp(server_->port(), submissionRequestFor(recordedReport("failing_machine"),
                                                               "127.0.0.1", "/qdppost.php"))
                .status,
            200u);
  EXPECT_EQ(lines(get("/machines.csv").body).size(), 5u);

  const std::string remove = "/machines/" + id + "/delete";
  EXPECT_EQ(post(remove, {{"Origin", "http://attacker.example"}}).status, 403u);
  const HttpAnswer deleted = post(remove, {{"Referer", "http://127.0.0.1/machines/" + id}});
  EXPECT_EQ(deleted.status, 303u);
  EXPECT_EQ(deleted.headers.at("location"), "/");
  EXPECT_EQ(get("/machines/" + id).status, 404u);
  EXPECT_EQ(single("SELECT COUNT(*) FROM reports WHERE machine_id = " + id), "0");
  EXPECT_EQ(single("SELECT COUNT(*) FROM deciding_notes WHERE report_id NOT IN"
                   " (SELECT id FROM reports)"),
            "0");
  EXPECT_EQ(lines(get("/machines.csv").body).size(), 4u);
  EXPECT_EQ(post(remove, {{"Origin", "http://127.0.0.1"}}).status, 404u);
  EXPECT_EQ(post("/machines/" + id, {{"Origin", "http://127.0.0.1"}}).status, 405u);
}

TEST_P(FleetPagesTest, EveryPageForbidsScriptsFramesAndSniffing) {
  const std::string id = officeId();
  for (const std::string& target : std::vector<std::string>{
           "/", "/?verdict=no&q=pc", "/machines/" + id, "/machines/" + id + "/retire",
           "/machines/" + id + "/delete", "/fleet.css", "/machines.csv", "/machines/999999",
           "/?verdict=perhaps", "/nothing-here"}) {
    SCOPED_TRACE(target);
    HttpAnswer answer = get(target);
    EXPECT_EQ(answer.headers["x-content-type-options"], "nosniff");
    const std::string policy = answer.headers["content-security-policy"];
    EXPECT_NE(policy.find("default-src 'none'"), std::string::npos) << policy;
    EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos) << policy;
    EXPECT_EQ(policy.find("script-src"), std::string::npos) << policy;
  }
}

RVB_ON_EVERY_ENGINE(FleetPagesTest);

// Pages and exports behind a token; submissions stay open, since the checker sends none.
TEST(FleetPageAccess, PagesNeedTheBearerTokenWhenOneIsSet) {
  TemporaryDirectory folder;
  ReportStore store("sqlite:" + (folder.path() / "reports.sqlite").string());
  RunningCompatibilityServer server(ServiceOptions{
      .policy = AnswerPolicy::assess, .store = &store, .pageToken = std::string("s3cret-token")});
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> headers;
    unsigned status;
  } cases[] = {
      {"no header", {}, 401},
      {"wrong token", {{"Authorization", "Bearer s3cret-tokeN"}}, 401},
      {"token too short", {{"Authorization", "Bearer s3cret"}}, 401},
      {"basic without a user name part", {{"Authorization", "Basic czNjcmV0LXRva2Vu"}}, 401},
      {"basic, wrong password", {{"Authorization", "Basic YWRtaW46czNjcmV0LXRva2VO"}}, 401},
      {"basic, the token as the user", {{"Authorization", "Basic czNjcmV0LXRva2VuOng="}}, 401},
      {"basic, not base64", {{"Authorization", "Basic admin:s3cret-token"}}, 401},
      {"the token", {{"Authorization", "Bearer s3cret-token"}}, 200},
      {"basic, any user, the token", {{"Authorization", "Basic YWRtaW46czNjcmV0LXRva2Vu"}}, 200},
      {"basic, no user, the token", {{"Authorization", "basic OnMzY3JldC10b2tlbg=="}}, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* target : {"/", "/machines.csv", "/machines.json"}) {
      const HttpAnswer answer = getHttp(server.port(), target, c.headers);
      EXPECT_EQ(answer.status, c.status) << target;
      if (c.status == 401) {
        // Programs answer the first challenge, a browser the second, with a password prompt.
        EXPECT_EQ(answer.headers.at("www-authenticate"),
                  "Bearer realm=\"veltrane-compatibility-server\", "
                  "Basic realm=\"veltrane-compatibility-server\", charset=\"UTF-8\"");
      }
    }
  }
  EXPECT_EQ(exchangeHttp(server.port(), submissionRequestFor(recordedReport("desktop"), "127.0.0.1",
                                                             "/qdppost.php"))
                .status,
            200u);
  // Without the token nobody learns even which filters there are.
  EXPECT_EQ(getHttp(server.port(), "/machines.csv?verdict=perhaps").status, 401u);
  EXPECT_EQ(getHttp(server.port(), "/machines.csv?verdict=perhaps",
                    {{"Authorization", "Bearer s3cret-token"}})
                .status,
            400u);
  // A change needs the token as well as a form of this service.
  const std::string post =
      "POST /machines/1/retire HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://127.0.0.1\r\n"
      "Content-Length: 0\r\n";
  EXPECT_EQ(exchangeHttp(server.port(), post + "\r\n").status, 401u);
  EXPECT_EQ(exchangeHttp(server.port(), post + "Authorization: Basic OnMzY3JldC10b2tlbg==\r\n\r\n")
                .status,
            303u);
  const HttpAnswer fleet =
      getHttp(server.port(), "/?retired=1", {{"Authorization", "Bearer s3cret-token"}});
  EXPECT_NE(fleet.body.find("machines 1-1 of 1"), std::string::npos) << fleet.body;
}

TEST(FleetPageAccess, WithoutADatabaseThereAreNoPages) {
  RunningCompatibilityServer server;

  const HttpAnswer page = getHttp(server.port(), "/");

  EXPECT_EQ(page.status, 404u);
  EXPECT_EQ(page.body, "This service keeps no reports: it runs without --database\n");
}

}  // namespace
