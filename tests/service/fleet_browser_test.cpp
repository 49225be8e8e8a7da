// The fleet pages in a real browser: searching, sorting, paging and retiring as an admin does,
// with the mouse and the keyboard. RVB_SCREENSHOT_DIR, when set, receives the pictures of the
// fleet page and of a machine's page (the README's).
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/service/loaded_fleet.h"
#include "tests/support/headless_chromium.h"

namespace {

class FleetBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HeadlessChromium::available()) GTEST_SKIP() << "chromium is not installed";
    fleet_ = std::make_unique<LoadedFleet>("sqlite:" + (folder_.path() / "reports.sqlite").string(),
                                           2500);
    browser_ = std::make_unique<HeadlessChromium>();
  }

  std::string url(const std::string& target) {
    return "http://127.0.0.1:" + std::to_string(fleet_->port()) + target;
  }
  std::string text(const std::string& selector) {
    return browser_->evaluate("document.querySelector('" + selector + "').textContent");
  }
  int rows() {
    return std::stoi(
        browser_->evaluate("String(document.querySelectorAll('table.fleet tr').length - 1)"));
  }
  boost::filesystem::path picture(const std::string& name) {
    const char* folder = std::getenv("RVB_SCREENSHOT_DIR");
    return (folder ? boost::filesystem::path(folder) : folder_.path()) / name;
  }

  TemporaryDirectory folder_;
  std::unique_ptr<LoadedFleet> fleet_;
  std::unique_ptr<HeadlessChromium> browser_;
};

TEST_F(FleetBrowserTest, ASearchTypedIntoTheBoxNarrowsTheList) {
  browser_->open(url("/?verdict=no"));
  browser_->typeAndEnter("#search", "pc-00012");

  EXPECT_NE(browser_->location().find("q=pc-00012"), std::string::npos);
  EXPECT_NE(browser_->location().find("verdict=no"), std::string::npos) << "the filter stays";
  EXPECT_EQ(text(".paging span"), "machines 1-6 of 6");
  EXPECT_EQ(rows(), 6);
  EXPECT_EQ(browser_->evaluate("document.querySelector('#search').value"), "pc-00012");
}

TEST_F(FleetBrowserTest, AColumnHeaderClickSortsAndASecondTurnsTheOrder) {
  browser_->open(url("/"));
  browser_->clickAndWait("table.fleet th:nth-child(7) a");

  EXPECT_NE(browser_->location().find("sort=cpu"), std::string::npos);
  EXPECT_EQ(text("table.fleet tr:nth-child(2) td:nth-child(7)"), "Compatible");
  EXPECT_EQ(text("table.fleet th.sorted"), "CPU \u25b2");

  browser_->clickAndWait("table.fleet th:nth-child(7) a");
  EXPECT_NE(browser_->location().find("order=desc"), std::string::npos);
  EXPECT_EQ(text("table.fleet tr:nth-child(2) td:nth-child(7)"), "Not compatible");
}

TEST_F(FleetBrowserTest, PagingLinksGoThroughTheFleet) {
  browser_->open(url("/"));
  browser_->screenshot(picture("fleet-page.png"));
  EXPECT_EQ(text(".paging span"), "machines 1-100 of 2,500");
  // Nothing wider than the screen: no row wraps and nothing needs a sideways scroll.
  EXPECT_EQ(browser_->evaluate("String(document.documentElement.scrollWidth <= 1366)"), "true");
  EXPECT_EQ(browser_->evaluate("String([...document.querySelectorAll('table.fleet tr')].every("
                               "r => r.getBoundingClientRect().height < 30))"),
            "true");

  browser_->clickAndWait(".paging a[rel=next]");
  EXPECT_EQ(text(".paging span"), "machines 101-200 of 2,500");
  browser_->clickAndWait(".paging a[rel=last]");
  EXPECT_EQ(text(".paging span"), "machines 2,401-2,500 of 2,500");
  EXPECT_EQ(rows(), 100);
  browser_->clickAndWait(".paging a[rel=prev]");
  EXPECT_EQ(text(".paging span"), "machines 2,301-2,400 of 2,500");
  browser_->clickAndWait(".paging a[rel=first]");
  EXPECT_EQ(text(".paging span"), "machines 1-100 of 2,500");
}

TEST_F(FleetBrowserTest, AMachineIsRetiredOnceConfirmed) {
  browser_->open(url("/?q=pc-000004"));
  browser_->clickAndWait("table.fleet td a");
  browser_->screenshot(picture("machine-page.png"));
  EXPECT_EQ(text("h1"), "Machine PC-000004");

  browser_->clickAndWait(".actions a");
  EXPECT_EQ(text("h1"), "Retire PC-000004?");
  EXPECT_NE(browser_->location().find("/retire"), std::string::npos);
  browser_->clickAndWait("#confirm");

  EXPECT_EQ(text("h1"), "Machine PC-000004");
  EXPECT_NE(browser_->evaluate("document.body.textContent").find("Retired: hidden"),
            std::string::npos);
  browser_->open(url("/?q=pc-000004"));
  EXPECT_EQ(text(".paging span"), "machines 0-0 of 0");
  browser_->open(url("/"));
  EXPECT_EQ(text(".paging span"), "machines 1-100 of 2,499");
}

}  // namespace
