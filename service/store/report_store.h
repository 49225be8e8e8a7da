#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "service/report_record.h"
#include "service/store/database.h"

// Keeps every answered report in the database that `url` names, on threads of its own, so that
// the event loop never waits for a disk or a database server: writers, each gathering the
// reports that arrive together into one transaction (one for SQLite, which takes one writer at a
// time; several on connections of their own for PostgreSQL, which waits on the server more than
// it works), and one that reads for the pages.
class ReportStore {
 public:
  // Whether the store committed a record: nullopt when it did, else the reason it did not.
  using Completion = std::function<void(const std::optional<std::string>& failure)>;

  // Opens the database and brings its schema up to date; throws DatabaseError. With
  // `reportsPerMachine`, each report stored removes those of its machine beyond the newest
  // that many.
  explicit ReportStore(std::string url,
                       std::optional<std::size_t> reportsPerMachine = std::nullopt);
  // Finishes the writes under way.
  ~ReportStore();
  ReportStore(const ReportStore&) = delete;
  ReportStore& operator=(const ReportStore&) = delete;

  // Stores `record`; `done` runs on a writing thread once the record is committed, or once it
  // is certain that nothing of it was; at once on the caller's thread when the store refuses
  // records (see stopRetrying).
  void keep(ReportRecord record, Completion done);
  // Runs `work` on the reading thread with its connection, or `failed` with the reason when no
  // connection can be had or `work` throws DatabaseError.
  void read(std::function<void(Database&)> work, std::function<void(const std::string&)> failed);
  // Records waiting to be written.
  std::size_t waiting() const;
  // For a service that stops: records are still written, but a write that fails is not tried
  // again; its records, those waiting and those kept later are refused at once with its reason,
  // so that the stop never waits long for a database that does not answer.
  void stopRetrying();
  // The engine and the database, for the log: "SQLite /var/lib/reports.sqlite".
  std::string description() const;

 private:
  struct Pending {
    ReportRecord record;
    Completion done;
  };

  void write(std::unique_ptr<Database> writing);
  void serveReads();
  void writeBatch(std::unique_ptr<Database>& writing, std::deque<Pending>& batch);
  bool retrying() const;
  void refuseFromNow(std::deque<Pending>& batch, const std::string& reason);

  std::string url_;
  std::optional<std::size_t> reportsPerMachine_;
  std::string description_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Pending> writes_;
  std::deque<std::pair<std::function<void(Database&)>, std::function<void(const std::string&)>>>
      reads_;
  bool stopping_ = false;
  bool retrying_ = true;
  std::optional<std::string> refusal_;
  std::vector<std::thread> writers_;
  std::thread reader_;
};
