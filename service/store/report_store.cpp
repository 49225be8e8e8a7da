#include "service/store/report_store.h"

#include <set>
#include <string_view>

#include "service/store/database_url.h"
#include "service/store/machine_match.h"
#include "service/store/schema.h"

namespace {

// Enough to spread one commit's wait for the disk over a crowd of clients; small enough that
// no answer waits long behind the others.
constexpr std::size_t kLargestBatch = 256;

// PostgreSQL's writers, each on a connection of its own: a report costs a writer some eight round
// trips to the server, which does little in each, so more writers than four still gain on eight
// cores. Reports of one machine still take turns under its identity's locks, as they do between
// services sharing the database.
constexpr int kPostgresqlWriters = 8;

// All of a report's notes in one statement: a statement costs the writer far more than a row.
void insertDecidingNotes(Database& database, const std::string& reportId,
                         const std::vector<DecidingNote>& notes) {
  std::string sql = "INSERT INTO deciding_notes (report_id, category, verdict, note) VALUES ";
  std::vector<SqlValue> values = {text(reportId)};
  for (const DecidingNote& note : notes) {
    const std::size_t first = values.size() + 1;
    if (values.size() > 1) sql += ", ";
    sql += "(?1, ?" + std::to_string(first) + ", ?" + std::to_string(first + 1) + ", ?" +
           std::to_string(first + 2) + ")";
    values.push_back(text(note.category));
    values.push_back(text(statusWord(note.verdict)));
    values.push_back(text(note.note));
  }
  database.execute(sql, values);
}

void insert(Database& database, const ReportRecord& record,
            std::optional<std::size_t> reportsPerMachine) {
  const std::string machine = machineOf(database, record.machine);
  std::vector<SqlValue> values = {
      text(machine),
      text(record.receivedAt),
      nullOr(record.remoteAddress),
      nullOr(record.machine.uuid),
      nullOr(record.machine.serial),
      nullOr(record.machine.hostName),
      nullOr(record.machine.macAddresses),
      nullOr(record.accountId),
      nullOr(record.accountName),
      text(statusWord(record.overall)),
  };
  for (const Verdict verdict : record.categories) values.push_back(text(statusWord(verdict)));
  values.push_back(text(record.overallNote));
  values.push_back(text(record.rules.name));
  values.push_back(text(record.rules.version));
  values.push_back(text(record.rules.date));
  values.push_back(bytes(record.report));
  values.push_back(text(record.answer));
  const auto report = database.query(
      "INSERT INTO reports (machine_id, received_at, remote_address, uuid, serial, host_name,"
      " mac_addresses, account_id, account_name, overall, cpu, memory, display, network, other,"
      " overall_note, rules_name, rules_version, rules_date, report, answer)"
      " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18,"
      " ?19, ?20, ?21) RETURNING id",
      values);
  const std::string& reportId = *report.at(0).at(0);
  if (!record.decidingNotes.empty()) insertDecidingNotes(database, reportId, record.decidingNotes);
  // A retired machine that reports again is in use after all.
  database.execute("UPDATE machines SET latest_report_id = ?1, retired = 0 WHERE id = ?2",
                   {text(reportId), text(machine)});
  if (reportsPerMachine) {
    // Everything from the first report beyond the newest ones kept, its notes first; the
    // machine's row is locked, so no other service adds one of its reports meanwhile.
    const std::string beyondTheNewest =
        "SELECT id FROM reports WHERE machine_id = ?1 AND id <= (SELECT id FROM reports"
        " WHERE machine_id = ?1 ORDER BY id DESC LIMIT 1 OFFSET ?2)";
    const std::vector<SqlValue> parameters = {text(machine),
                                              text(std::to_string(*reportsPerMachine))};
    database.execute("DELETE FROM deciding_notes WHERE report_id IN (" + beyondTheNewest + ")",
                     parameters);
    database.execute("DELETE FROM reports WHERE id IN (" + beyondTheNewest + ")", parameters);
  }
}

}  // namespace

ReportStore::ReportStore(std::string url, std::optional<std::size_t> reportsPerMachine)
    : url_(std::move(url)), reportsPerMachine_(reportsPerMachine) {
  std::unique_ptr<Database> writing = openDatabase(url_);
  description_ = std::string(writing->engine()) + " " + writing->location();
  migrateSchema(*writing);
  const int writers = std::string_view(writing->engine()) == "PostgreSQL" ? kPostgresqlWriters : 1;
  writers_.emplace_back([this, first = std::move(writing)]() mutable { write(std::move(first)); });
  for (int i = 1; i < writers; ++i) writers_.emplace_back([this] { write(nullptr); });
  reader_ = std::thread([this] { serveReads(); });
}

ReportStore::~ReportStore() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& writer : writers_) writer.join();
  reader_.join();
}

std::string ReportStore::description() const { return description_; }

void ReportStore::keep(ReportRecord record, Completion done) {
  std::optional<std::string> refusal;
  {
    std::lock_guard lock(mutex_);
    refusal = refusal_;
    if (!refusal) writes_.push_back({std::move(record), std::move(done)});
  }
  if (refusal) return done(refusal);
  wake_.notify_all();
}

void ReportStore::stopRetrying() {
  std::lock_guard lock(mutex_);
  retrying_ = false;
}

void ReportStore::read(std::function<void(Database&)> work,
                       std::function<void(const std::string&)> failed) {
  {
    std::lock_guard lock(mutex_);
    reads_.emplace_back(std::move(work), std::move(failed));
  }
  wake_.notify_all();
}

std::size_t ReportStore::waiting() const {
  std::lock_guard lock(mutex_);
  return writes_.size();
}

void ReportStore::write(std::unique_ptr<Database> writing) {
  while (true) {
    std::deque<Pending> batch;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !writes_.empty(); });
      if (writes_.empty()) return;
      while (!writes_.empty() && batch.size() < kLargestBatch) {
        batch.push_back(std::move(writes_.front()));
        writes_.pop_front();
      }
    }
    writeBatch(writing, batch);
  }
}

void ReportStore::writeBatch(std::unique_ptr<Database>& writing, std::deque<Pending>& batch) {
  auto commit = [&](std::deque<Pending>& records) -> std::optional<std::string> {
    try {
      if (!writing) writing = openDatabase(url_);
      writing->beginWriting();
      try {
        std::set<std::string> locks;
        for (const Pending& pending : records) locks.merge(identityLocks(pending.record.machine));
        writing->lockUntilCommit(locks);
        for (const Pending& pending : records) {
          insert(*writing, pending.record, reportsPerMachine_);
        }
        writing->commit();
      } catch (const DatabaseError&) {
        writing->rollback();
        throw;
      }
      return std::nullopt;
    } catch (const DatabaseError& error) {
      // The connection may be the one at fault (a database server that went away): the next
      // attempt starts on a new one.
      writing.reset();
      return std::string(error.what());
    }
  };
  const bool connectionFromBefore = writing != nullptr;
  std::optional<std::string> failure = commit(batch);
  // A connection kept from before may have died with a database server that went away since:
  // the batch is tried once more on a new one before anybody is refused.
  if (failure && connectionFromBefore && retrying()) failure = commit(batch);
  if (failure && !retrying()) return refuseFromNow(batch, *failure);
  if (failure && batch.size() > 1) {
    // One record the database refuses must not cost the others their answer.
    for (Pending& pending : batch) {
      std::deque<Pending> alone;
      alone.push_back(std::move(pending));
      const auto single = commit(alone);
      alone.front().done(single);
    }
    return;
  }
  for (const Pending& pending : batch) pending.done(failure);
}

bool ReportStore::retrying() const {
  std::lock_guard lock(mutex_);
  return retrying_;
}

void ReportStore::refuseFromNow(std::deque<Pending>& batch, const std::string& reason) {
  {
    std::lock_guard lock(mutex_);
    refusal_ = reason;
    while (!writes_.empty()) {
      batch.push_back(std::move(writes_.front()));
      writes_.pop_front();
    }
  }
  for (const Pending& pending : batch) pending.done(reason);
}

void ReportStore::serveReads() {
  std::unique_ptr<Database> reading;
  while (true) {
    std::pair<std::function<void(Database&)>, std::function<void(const std::string&)>> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !reads_.empty(); });
      if (reads_.empty()) return;
      job = std::move(reads_.front());
      reads_.pop_front();
    }
    try {
      if (!reading) reading = openDatabase(url_);
      job.first(*reading);
    } catch (const DatabaseError& error) {
      reading.reset();
      job.second(error.what());
    }
  }
}
