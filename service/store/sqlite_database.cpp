#include "service/store/sqlite_database.h"

#include <sqlite3.h>

#include <chrono>
#include <exception>
#include <map>
#include <thread>

#include "service/store/sqlite_checkpoints.h"

namespace {

// How long a connection waits for another one's write.
constexpr std::chrono::milliseconds kBusyWait{10000};

// Pages in the write-ahead log from which it is copied back into the file on a thread of its own
// (SQLite's own default for copying it back at a commit)...
constexpr int kLogPagesCopiedAside = 1000;
// ... and from which the writing connection copies the rest itself at a commit, which lets the
// next write start the log over: the log of a writer that never pauses stays bounded.
constexpr int kLogPagesCopiedByTheWriter = 4 * kLogPagesCopiedAside;

struct ConnectionRelease {
  void operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
};
struct StatementRelease {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

class SqliteDatabase : public Database {
 public:
  explicit SqliteDatabase(const std::filesystem::path& file) : file_(file) {
    sqlite3* opened = nullptr;
    const int status = sqlite3_open_v2(
        file.c_str(), &opened,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
        nullptr);
    connection_.reset(opened);
    if (status != SQLITE_OK) {
      throw DatabaseError(file.string() + ": " +
                          (opened ? sqlite3_errmsg(opened) : sqlite3_errstr(status)));
    }
    // Readers go on while one connection writes; a commit is on disk before the answer leaves;
    // a second connection waits for the writer instead of failing at once.
    sqlite3_busy_timeout(connection_.get(), static_cast<int>(kBusyWait.count()));
    enterWriteAheadMode();
    execute("PRAGMA synchronous = FULL", {});
    execute("PRAGMA foreign_keys = ON", {});
    // In place of SQLite's own copying back at a commit.
    sqlite3_wal_hook(connection_.get(), &SqliteDatabase::committed, this);
  }

  void execute(const std::string& sql, const std::vector<SqlValue>& parameters) override {
    run(sql, parameters, nullptr);
  }

  std::vector<SqlRow> query(const std::string& sql,
                            const std::vector<SqlValue>& parameters) override {
    std::vector<SqlRow> rows;
    run(sql, parameters, &rows);
    return rows;
  }

  void beginWriting() override { execute("BEGIN IMMEDIATE", {}); }
  void commit() override { execute("COMMIT", {}); }
  void rollback() noexcept override {
    if (!sqlite3_get_autocommit(connection_.get())) {
      sqlite3_exec(connection_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
  }

  // BEGIN IMMEDIATE already keeps every other writer out until the commit.
  void lockUntilCommit(const std::set<std::string>&) override {}

  const char* engine() const override { return "SQLite"; }
  std::string location() const override { return file_.string(); }
  const char* generatedKeyType() const override { return "INTEGER PRIMARY KEY AUTOINCREMENT"; }
  const char* bytesType() const override { return "BLOB"; }

 private:
  // Entering it needs the file alone, and SQLite does not wait for that: services that open a
  // new file together try again for as long as they would wait for a writer.
  void enterWriteAheadMode() {
    const auto deadline = std::chrono::steady_clock::now() + kBusyWait;
    while (true) {
      try {
        query("PRAGMA journal_mode = WAL", {});
        return;
      } catch (const DatabaseError&) {
        const bool busy = (sqlite3_errcode(connection_.get()) & 0xff) == SQLITE_BUSY;
        if (!busy || std::chrono::steady_clock::now() > deadline) throw;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  static int committed(void* self, sqlite3* connection, const char* database, int logPages) {
    auto& opened = *static_cast<SqliteDatabase*>(self);
    if (logPages >= kLogPagesCopiedByTheWriter) {
      // Only what the checkpoints aside have not copied yet; busy while one of them runs.
      sqlite3_wal_checkpoint_v2(connection, database, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } else if (logPages >= kLogPagesCopiedAside) {
      try {
        if (!opened.checkpoints_) {
          opened.checkpoints_ = std::make_unique<SqliteCheckpoints>(opened.file_);
        }
        opened.checkpoints_->request();
      } catch (const std::exception&) {
        // Nothing may leave SQLite's callback; without a thread aside, the copying at commits
        // above still bounds the log.
      }
    }
    return SQLITE_OK;
  }

  [[noreturn]] void fail(const std::string& sql) const {
    throw DatabaseError(std::string(sqlite3_errmsg(connection_.get())) +
                        " (in: " + sql.substr(0, 60) + ")");
  }

  // Statements are prepared once per connection: the same few run for every report.
  sqlite3_stmt* prepared(const std::string& sql) {
    auto found = statements_.find(sql);
    if (found != statements_.end()) return found->second.get();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(connection_.get(), sql.c_str(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
      fail(sql);
    }
    return statements_.emplace(sql, statement).first->second.get();
  }

  void run(const std::string& sql, const std::vector<SqlValue>& parameters,
           std::vector<SqlRow>* rows) {
    sqlite3_stmt* statement = prepared(sql);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      const int index = static_cast<int>(i + 1);
      const SqlValue& parameter = parameters[i];
      int status = SQLITE_OK;
      if (!parameter.value) {
        status = sqlite3_bind_null(statement, index);
      } else if (parameter.bytes) {
        status = sqlite3_bind_blob64(statement, index, parameter.value->data(),
                                     parameter.value->size(), SQLITE_STATIC);
      } else {
        status = sqlite3_bind_text64(statement, index, parameter.value->data(),
                                     parameter.value->size(), SQLITE_STATIC, SQLITE_UTF8);
      }
      if (status != SQLITE_OK) fail(sql);
    }
    while (true) {
      const int status = sqlite3_step(statement);
      if (status == SQLITE_DONE) break;
      if (status != SQLITE_ROW) {
        sqlite3_reset(statement);
        fail(sql);
      }
      if (rows == nullptr) continue;
      SqlRow& row = rows->emplace_back();
      for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
          row.emplace_back();
          continue;
        }
        const void* data = sqlite3_column_blob(statement, column);
        const int size = sqlite3_column_bytes(statement, column);
        row.emplace_back(data ? std::string(static_cast<const char*>(data), size) : std::string());
      }
    }
    // Parameters are bound without copies; they must not be read after this call.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }

  std::filesystem::path file_;
  std::unique_ptr<sqlite3, ConnectionRelease> connection_;
  std::map<std::string, std::unique_ptr<sqlite3_stmt, StatementRelease>> statements_;
  // Made at the first commit that leaves a long log.
  std::unique_ptr<SqliteCheckpoints> checkpoints_;
};

}  // namespace

std::unique_ptr<Database> openSqliteDatabase(const std::filesystem::path& file) {
  return std::make_unique<SqliteDatabase>(file);
}
