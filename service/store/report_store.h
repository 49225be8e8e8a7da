#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "service/report_record.h"
#include "service/store/database.h"

// Keeps every answered report in the database that `url` names, on two threads of its own, so
// that the event loop never waits for a disk or a database server: one writes, gathering the
// reports that arrive together into one transaction, one reads for the pages.
class ReportStore {
 public:
  // Whether the store committed a record: nullopt when it did, else the reason it did not.
  using Completion = std::function<void(const std::optional<std::string>& failure)>;

  // Opens the database and brings its schema up to date; throws DatabaseError.
  explicit ReportStore(std::string url);
  // Finishes the writes under way.
  ~ReportStore();
  ReportStore(const ReportStore&) = delete;
  ReportStore& operator=(const ReportStore&) = delete;

  // Stores `record`; `done` runs on the writing thread once the record is committed, or once it
  // is certain that nothing of it was.
  void keep(ReportRecord record, Completion done);
  // Runs `work` on the reading thread with its connection, or `failed` with the reason when no
  // connection can be had or `work` throws DatabaseError.
  void read(std::function<void(Database&)> work, std::function<void(const std::string&)> failed);
  // Records waiting to be written.
  std::size_t waiting() const;

 private:
  struct Pending {
    ReportRecord record;
    Completion done;
  };

  void write();
  void serveReads();
  void writeBatch(std::deque<Pending>& batch);

  std::string url_;
  std::unique_ptr<Database> writing_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Pending> writes_;
  std::deque<std::pair<std::function<void(Database&)>, std::function<void(const std::string&)>>>
      reads_;
  bool stopping_ = false;
  std::thread writer_;
  std::thread reader_;
};
