#pragma once

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

// A statement or a connection that failed; the message is the engine's own.
class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value bound to a statement: null, text, or bytes kept as they are (a raw report).
struct SqlValue {
  std::optional<std::string> value;
  bool bytes = false;
};

inline SqlValue text(std::string value) { return {std::move(value), false}; }
inline SqlValue bytes(std::string value) { return {std::move(value), true}; }
inline SqlValue nullOr(const std::string& value) {
  return value.empty() ? SqlValue{} : text(value);
}

// A row of a result, each column as text (bytes as they were stored), null as nullopt.
using SqlRow = std::vector<std::optional<std::string>>;

// One connection to the store's database. Statements are written once for both engines, with
// the parameters ?1, ?2 ...; words that differ between the engines come from the dialect
// functions. Every call throws DatabaseError when the engine refuses.
class Database {
 public:
  virtual ~Database() = default;

  virtual void execute(const std::string& sql, const std::vector<SqlValue>& parameters = {}) = 0;
  virtual std::vector<SqlRow> query(const std::string& sql,
                                    const std::vector<SqlValue>& parameters = {}) = 0;
  // Starts a transaction that holds the right to write from its start, so that two services
  // on one database cannot both begin a migration.
  virtual void beginWriting() = 0;
  virtual void commit() = 0;
  // Never throws: it runs on paths that already handle an error.
  virtual void rollback() noexcept = 0;
  // Within a transaction begun by beginWriting: waits until no other connection's transaction
  // holds any of `names`, and holds them until this one ends, so that services sharing the
  // database take turns at what each name stands for. They are taken in their sorted order, all
  // in one call before the transaction's first change, so that two transactions never wait for
  // each other.
  virtual void lockUntilCommit(const std::set<std::string>& names) = 0;

  // "SQLite" or "PostgreSQL".
  virtual const char* engine() const = 0;
  // Which database this is, for the log, without a password: the file, or the database, host
  // and port.
  virtual std::string location() const = 0;
  // The column type of a generated key that is the table's primary key.
  virtual const char* generatedKeyType() const = 0;
  // The column type that keeps bytes as they are.
  virtual const char* bytesType() const = 0;
};
