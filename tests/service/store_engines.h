#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "service/compatibility_server.h"
#include "service/store/database.h"
#include "service/store/database_url.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/temporary_postgresql.h"

// A service that keeps its reports in `store`, with pages behind `pageToken` when given.
inline ServiceOptions keepingIn(ReportStore* store,
                                std::optional<std::string> pageToken = std::nullopt) {
  ServiceOptions options;
  options.store = store;
  options.pageToken = std::move(pageToken);
  return options;
}

// The engines every store test runs on: SQLite in a temporary folder, and PostgreSQL started by
// the test (skipped, with the reason, where it cannot run).
enum class Engine { sqlite, postgresql };

inline std::string engineName(const ::testing::TestParamInfo<Engine>& engine) {
  return engine.param == Engine::sqlite ? "SQLite" : "PostgreSQL";
}

class StoreEngineTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    if (GetParam() == Engine::sqlite) {
      url_ = "sqlite:" + (folder_.path() / "reports.sqlite").string();
      return;
    }
    std::string whyNot;
    postgresql_ = TemporaryPostgresql::shared(whyNot);
    if (postgresql_ == nullptr) GTEST_SKIP() << whyNot;
    url_ = postgresql_->freshDatabase();
  }

  // Another empty database on the test's engine, for a test that needs several.
  std::string anotherDatabase() {
    if (GetParam() == Engine::sqlite) {
      return "sqlite:" +
             (folder_.path() / ("reports-" + std::to_string(++databases_) + ".sqlite")).string();
    }
    return postgresql_->freshDatabase();
  }

  // A connection of the test's own, to look at what the service stored.
  Database& database() {
    if (!database_) database_ = openDatabase(url_);
    return *database_;
  }

  std::string single(const std::string& sql) {
    const auto rows = database().query(sql, {});
    return rows.empty() || rows[0].empty() || !rows[0][0] ? "<null>" : *rows[0][0];
  }

  TemporaryDirectory folder_;
  std::string url_;
  TemporaryPostgresql* postgresql_ = nullptr;
  std::unique_ptr<Database> database_;
  int databases_ = 0;
};

#define RVB_ON_EVERY_ENGINE(suite)                                                                \
  INSTANTIATE_TEST_SUITE_P(Engines, suite, ::testing::Values(Engine::sqlite, Engine::postgresql), \
                           engineName)
