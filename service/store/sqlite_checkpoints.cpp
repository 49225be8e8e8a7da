#include "service/store/sqlite_checkpoints.h"

#include <sqlite3.h>

SqliteCheckpoints::SqliteCheckpoints(std::filesystem::path file)
    : file_(std::move(file)), thread_([this] { run(); }) {}

SqliteCheckpoints::~SqliteCheckpoints() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void SqliteCheckpoints::request() {
  {
    std::lock_guard lock(mutex_);
    requested_ = true;
  }
  wake_.notify_one();
}

void SqliteCheckpoints::run() {
  sqlite3* connection = nullptr;
  while (true) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || requested_; });
      if (stopping_) break;
      requested_ = false;
    }
    // A connection uses the log only once it has read the file.
    if (connection == nullptr &&
        (sqlite3_open_v2(file_.c_str(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                         nullptr) != SQLITE_OK ||
         sqlite3_exec(connection, "PRAGMA schema_version", nullptr, nullptr, nullptr) !=
             SQLITE_OK)) {
      // The writer's own checkpoints still keep the log bounded; the next request tries again.
      sqlite3_close_v2(connection);
      connection = nullptr;
      continue;
    }
    // A passive checkpoint copies what no reader still needs from the log and never waits; what
    // it leaves, a later one copies.
    sqlite3_wal_checkpoint_v2(connection, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
  sqlite3_close_v2(connection);
}
