#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

struct sqlite3;

// Copies an SQLite file's write-ahead log back into the file on a thread and a connection of its
// own, so that the connection that writes pays only for appending to the log: copying it back
// would cost that writer, which every other writer waits for, about as much again. Checkpoints
// taken here never wait for a writer, nor keep one waiting.
class SqliteCheckpoints {
 public:
  // Starts its thread; opens its connection when the first checkpoint is asked for.
  explicit SqliteCheckpoints(std::filesystem::path file);
  // Finishes the checkpoint under way.
  ~SqliteCheckpoints();
  SqliteCheckpoints(const SqliteCheckpoints&) = delete;
  SqliteCheckpoints& operator=(const SqliteCheckpoints&) = delete;

  // Has the log copied back soon; returns at once. Requests made meanwhile are one checkpoint.
  void request();

 private:
  void run();

  std::filesystem::path file_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool requested_ = false;
  bool stopping_ = false;
  std::thread thread_;
};
