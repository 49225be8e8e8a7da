#include "service/store/schema.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Each migration in order; a released one is never changed, a change is a new one.
const std::vector<std::function<std::vector<std::string>(const Database&)>> kMigrations = {
    // 1: machines, and every report with its answer and the verdict columns exports filter on.
    [](const Database& database) -> std::vector<std::string> {
      const std::string key = database.generatedKeyType();
      return {
          "CREATE TABLE machines ("
          " id " +
              key +
              ","
              " machine_key TEXT NOT NULL UNIQUE,"
              " latest_report_id BIGINT)",
          "CREATE TABLE reports ("
          " id " +
              key +
              ","
              " machine_id BIGINT NOT NULL REFERENCES machines (id),"
              " received_at TEXT NOT NULL,"
              " remote_address TEXT,"
              " uuid TEXT, serial TEXT, host_name TEXT, mac_addresses TEXT,"
              " account_id TEXT, account_name TEXT,"
              " overall TEXT NOT NULL, cpu TEXT NOT NULL, memory TEXT NOT NULL,"
              " display TEXT NOT NULL, network TEXT NOT NULL, other TEXT NOT NULL,"
              " overall_note TEXT NOT NULL,"
              " rules_name TEXT NOT NULL, rules_version TEXT NOT NULL, rules_date TEXT NOT NULL,"
              " report " +
              std::string(database.bytesType()) +
              " NOT NULL,"
              " answer TEXT NOT NULL)",
          "CREATE INDEX reports_of_machine ON reports (machine_id, id)",
      };
    },
    // 2: what a machine is matched by, so that a run with and a run without its UUID meet in one
    // machine: its UUID and serial once known, and the host name (in lower case) and MAC
    // addresses of its latest report.
    [](const Database&) -> std::vector<std::string> {
      return {
          "ALTER TABLE machines ADD COLUMN uuid TEXT",
          "ALTER TABLE machines ADD COLUMN serial TEXT",
          "ALTER TABLE machines ADD COLUMN host_name TEXT NOT NULL DEFAULT ''",
          "ALTER TABLE machines ADD COLUMN mac_addresses TEXT NOT NULL DEFAULT ''",
          "UPDATE machines SET"
          " uuid = (SELECT r.uuid FROM reports r WHERE r.id = machines.latest_report_id),"
          " serial = (SELECT r.serial FROM reports r WHERE r.id = machines.latest_report_id),"
          " host_name = COALESCE((SELECT LOWER(r.host_name) FROM reports r"
          " WHERE r.id = machines.latest_report_id), ''),"
          " mac_addresses = COALESCE((SELECT r.mac_addresses FROM reports r"
          " WHERE r.id = machines.latest_report_id), '')",
          "CREATE INDEX machines_by_host_name ON machines (host_name)",
      };
    },
    // 3: machines an admin retired, and the notes that decided each category of a report, so
    // that the fleet page counts why machines are held back without reading every answer.
    [](const Database&) -> std::vector<std::string> {
      return {
          "ALTER TABLE machines ADD COLUMN retired INTEGER NOT NULL DEFAULT 0",
          "CREATE INDEX machines_by_latest_report ON machines (latest_report_id)",
          "CREATE TABLE deciding_notes ("
          " report_id BIGINT NOT NULL REFERENCES reports (id),"
          " category TEXT NOT NULL, verdict TEXT NOT NULL, note TEXT NOT NULL)",
          "CREATE INDEX deciding_notes_of_report ON deciding_notes (report_id)",
          "CREATE INDEX deciding_notes_by_note ON deciding_notes (category, note)",
      };
    },
    // 4: PostgreSQL keeps each report and answer as it is: compressing them cost its server more
    // than the rest of storing the report, for pages that read them one at a time. SQLite never
    // compresses.
    [](const Database& database) -> std::vector<std::string> {
      if (std::string_view(database.engine()) != "PostgreSQL") return {};
      return {
          "ALTER TABLE reports ALTER COLUMN report SET STORAGE EXTERNAL",
          "ALTER TABLE reports ALTER COLUMN answer SET STORAGE EXTERNAL",
      };
    },
};

// Held by the service that migrates, so that services started together take turns.
constexpr const char* kMigrationLock = "veltrane schema migration";

int appliedVersion(Database& database) {
  const auto rows = database.query("SELECT MAX(version) FROM schema_migrations");
  return rows.empty() || !rows[0][0] ? 0 : std::stoi(*rows[0][0]);
}

}  // namespace

int currentSchemaVersion() { return static_cast<int>(kMigrations.size()); }

void migrateSchema(Database& database) {
  while (true) {
    database.beginWriting();
    try {
      // Made under the lock too: two services that create it at once collide even with
      // IF NOT EXISTS.
      database.lockUntilCommit({kMigrationLock});
      database.execute(
          "CREATE TABLE IF NOT EXISTS schema_migrations ("
          " version INTEGER NOT NULL PRIMARY KEY, applied_at TEXT NOT NULL)");
      const int applied = appliedVersion(database);
      if (applied > currentSchemaVersion()) {
        throw DatabaseError("the database has schema version " + std::to_string(applied) +
                            ", newer than this service's " +
                            std::to_string(currentSchemaVersion()));
      }
      if (applied == currentSchemaVersion()) {
        database.commit();
        return;
      }
      for (const std::string& statement : kMigrations[applied](database)) {
        database.execute(statement);
      }
      database.execute(
          "INSERT INTO schema_migrations (version, applied_at) VALUES (?1, CURRENT_TIMESTAMP)",
          {text(std::to_string(applied + 1))});
      database.commit();
    } catch (...) {
      database.rollback();
      throw;
    }
  }
}
