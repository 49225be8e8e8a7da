// Finding, sorting and paging through a fleet of 2,500 machines, on SQLite and on PostgreSQL.
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <gtest/gtest.h>

#include "service/fleet/page_layout.h"
#include "tests/service/loaded_fleet.h"
#include "tests/support/http_exchange.h"
#include "tests/support/text_lines.h"

namespace {

constexpr std::size_t kFleet = 2500;

using boost::property_tree::ptree;

// One fleet per engine for the whole program: loading it is the slow part, and these tests only
// read.
class FleetBrowseTest : public StoreEngineTest {
 protected:
  void SetUp() override {
    auto& fleet = fleets()[GetParam()];
    if (fleet) return;
    StoreEngineTest::SetUp();
    if (IsSkipped()) return;
    fleet = std::make_unique<LoadedFleet>(url_, kFleet);
  }

  static std::map<Engine, std::unique_ptr<LoadedFleet>>& fleets() {
    static std::map<Engine, std::unique_ptr<LoadedFleet>> loaded;
    return loaded;
  }
  static void TearDownTestSuite() { fleets().clear(); }

  HttpAnswer get(const std::string& target) {
    return getHttp(fleets()[GetParam()]->port(), target);
  }

  ptree json(const std::string& query) {
    const HttpAnswer answer = get("/machines.json" + query);
    EXPECT_EQ(answer.status, 200u) << query << ": " << answer.body;
    ptree parsed;
    std::istringstream in(answer.body);
    boost::property_tree::read_json(in, parsed);
    return parsed;
  }

  std::vector<std::string> fieldOf(const ptree& machines, const std::string& field) {
    std::vector<std::string> values;
    for (const auto& [unused, machine] : machines)
      values.push_back(machine.get<std::string>(field));
    return values;
  }
};

std::size_t rowsIn(const std::string& page) {
  std::size_t rows = 0;
  for (auto at = page.find("<tr><td><a href=\"/machines/"); at != std::string::npos;
       at = page.find("<tr><td><a href=\"/machines/", at + 1)) {
    ++rows;
  }
  return rows;
}

int verdictRank(const std::string& word) {
  static const std::map<std::string, int> kRanks = {
      {"yes", 0}, {"next", 1}, {"unknown", 2}, {"no", 3}};
  return kRanks.at(word);
}

TEST_P(FleetBrowseTest, PageTwentyFiveIsTheLastHundredServedQuicklyAndSmall) {
  HttpAnswer page;
  auto fastest = std::chrono::steady_clock::duration::max();
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    page = get("/?page=25");
    fastest = std::min(fastest, std::chrono::steady_clock::now() - start);
  }

  ASSERT_EQ(page.status, 200u);
  EXPECT_LT(page.body.size(), 200000u);
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(fastest).count(), 50);
  EXPECT_EQ(rowsIn(page.body), 100u);
  EXPECT_NE(page.body.find("machines 2,401-2,500 of 2,500"), std::string::npos);
  EXPECT_NE(page.body.find("<a href=\"/?page=24\" rel=\"prev\">previous</a>"), std::string::npos);
  EXPECT_NE(page.body.find("<a href=\"/\" rel=\"first\">first</a>"), std::string::npos);
  EXPECT_NE(page.body.find("<span>next</span>"), std::string::npos) << "no page after the last";
  EXPECT_NE(page.body.find(">PC-002499</a>"), std::string::npos);
  // A page beyond the last is the last.
  EXPECT_NE(get("/?page=99").body.find("machines 2,401-2,500 of 2,500"), std::string::npos);
  const HttpAnswer first = get("/");
  EXPECT_NE(first.body.find("machines 1-100 of 2,500"), std::string::npos);
  EXPECT_NE(first.body.find("<a href=\"/?page=25\" rel=\"last\">last</a>"), std::string::npos);
  EXPECT_EQ(rowsIn(first.body), 100u);
}

TEST_P(FleetBrowseTest, SortsByEveryColumnEitherWay) {
  const struct {
    const char* key;
    const char* field;
    bool verdict;
  } cases[] = {
      {"host", "host_name", false},
      {"serial", "serial", false},
      {"uuid", "uuid", false},
      {"account", "account_name", false},
      {"received", "received_at", false},
      {"overall", "overall", true},
      {"cpu", "CPU", true},
      {"memory", "Memory", true},
      {"display", "Display", true},
      {"network", "Network", true},
      {"other", "Other", true},
  };
  for (const auto& c : cases) {
    for (const bool descending : {false, true}) {
      SCOPED_TRACE(std::string(c.key) + (descending ? " desc" : " asc"));
      const std::string query = std::string("?sort=") + c.key + (descending ? "&order=desc" : "");
      const auto values = fieldOf(json(query), c.field);
      ASSERT_EQ(values.size(), kFleet);
      const auto inOrder = [&](const std::string& left, const std::string& right) {
        if (c.verdict) return verdictRank(left) < verdictRank(right);
        return left < right;
      };
      if (descending) {
        EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend(), inOrder));
      } else {
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end(), inOrder));
      }
      // The page shows the same order, from its first row.
      const HttpAnswer page = get("/" + query);
      const auto hosts = fieldOf(json(query), "host_name");
      EXPECT_NE(page.body.find("\">" + hosts.front() + "</a>"), std::string::npos);
      EXPECT_LT(page.body.find("\">" + hosts[0] + "</a>"),
                page.body.find("\">" + hosts[1] + "</a>"));
    }
  }
}

TEST_P(FleetBrowseTest, SearchFindsHostSerialUuidAccountAndMacInAnyCase) {
  const struct {
    const char* name;
    const char* query;
    std::size_t machines;
  } cases[] = {
      {"host name, part of it", "?q=pc-00123", 10},
      {"the whole UUID", "?q=f1ee7000-0000-4000-8000-000000001234", 1},
      {"a MAC address", "?q=02:00:00:00:12:34", 1},
      {"the serial of every failing machine", "?q=MXL0123abc", 833},
      {"account id", "?q=0015000000sample", kFleet},
      {"account name", "?q=Sample+Customer", kFleet},
      {"nothing like it", "?q=no-such-machine", 0},
      {"a LIKE wildcard is taken as it is", "?q=%25", 0},
      {"an underscore too", "?q=_", 0},
      {"search and filter together", "?q=pc-0001&verdict=yes", 17},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(json(c.query).size(), c.machines);
    const HttpAnswer csv = get(std::string("/machines.csv") + c.query);
    EXPECT_EQ(lines(csv.body).size(), c.machines + 1);
    const HttpAnswer page = get(std::string("/") + c.query);
    EXPECT_EQ(rowsIn(page.body), std::min<std::size_t>(c.machines, 100));
    EXPECT_NE(page.body.find(" of " + withThousands(c.machines) + "</span>"), std::string::npos);
  }
}

TEST_P(FleetBrowseTest, ExportsHoldTheWholeFilteredSearchedAndSortedSet) {
  const std::string query = "?verdict=unknown&category=Memory&q=pc-001&sort=received&order=desc";
  const HttpAnswer page = get("/" + query + "&page=2");
  const ptree machines = json(query);
  const auto csv = lines(get("/machines.csv" + query).body);

  ASSERT_GT(machines.size(), 100u) << "more than one page";
  EXPECT_EQ(csv.size(), machines.size() + 1);
  for (const auto& [unused, machine] : machines) {
    EXPECT_EQ(machine.get<std::string>("Memory"), "unknown");
    EXPECT_EQ(machine.get<std::string>("host_name").substr(0, 6), "PC-001");
  }
  // The page links to exactly these exports, whatever page it shows.
  EXPECT_NE(page.body.find("href=\"/machines.csv" +
                           std::string("?verdict=unknown&amp;category=Memory&amp;q=pc-001&amp;"
                                       "sort=received&amp;order=desc\"")),
            std::string::npos);
  EXPECT_NE(page.body.find(" of " + std::to_string(machines.size()) + "</span>"),
            std::string::npos);
}

// Every count above the table links to a list of exactly that many machines.
TEST_P(FleetBrowseTest, TheCountsOfWhyMachinesAreHeldBackLinkToThoseMachines) {
  const std::string page = get("/").body;
  const std::regex count("<a href=\"/(\\?[^\"]*)\"[^>]*>([^<]*<b>)?([0-9,]+)(</b>)?</a>");
  std::size_t links = 0;
  bool virtualisation = false;
  for (auto match = std::sregex_iterator(page.begin(), page.end(), count);
       match != std::sregex_iterator(); ++match) {
    std::string query = (*match)[1];
    if (query.find("page=") != std::string::npos) continue;
    for (auto at = query.find("&amp;"); at != std::string::npos; at = query.find("&amp;")) {
      query.replace(at, 5, "&");
    }
    std::string shown = (*match)[3];
    shown.erase(std::remove(shown.begin(), shown.end(), ','), shown.end());
    SCOPED_TRACE(query);
    EXPECT_EQ(json(query).size(), std::stoul(shown));
    ++links;
    if (query.find("note=This%20processor%20has%20no%20hardware%20virtualisation") !=
        std::string::npos) {
      virtualisation = true;
      EXPECT_NE(page.find("which Veltrane needs: replace the machine: <a"), std::string::npos);
    }
  }
  EXPECT_GE(links, 12u) << "verdicts, stale, retired, categories and notes";
  EXPECT_TRUE(virtualisation) << page.substr(0, 4000);
  EXPECT_NE(page.find("Not compatible<b>1,251</b>"), std::string::npos) << "half the fleet";
}

RVB_ON_EVERY_ENGINE(FleetBrowseTest);

}  // namespace
