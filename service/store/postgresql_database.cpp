#include "service/store/postgresql_database.h"

#include <cctype>
#include <cstdint>
#include <map>

#include <libpq-fe.h>

namespace {

constexpr Oid kByteaType = 17;

struct ConnectionRelease {
  void operator()(PGconn* connection) const { PQfinish(connection); }
};
struct ResultRelease {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultRelease>;

// The statements are written with ?1, ?2 ...; PostgreSQL numbers its parameters $1, $2 ...
std::string withDollarParameters(const std::string& sql) {
  std::string converted = sql;
  for (std::size_t i = 0; i + 1 < converted.size(); ++i) {
    if (converted[i] == '?' && std::isdigit(static_cast<unsigned char>(converted[i + 1]))) {
      converted[i] = '$';
    }
  }
  return converted;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// A bytea column in the text form of the result: "\x" and two hex digits per byte.
std::string decodedBytes(const char* value, int length) {
  std::string decoded;
  if (length < 2 || value[0] != '\\' || value[1] != 'x') return std::string(value, length);
  decoded.reserve((length - 2) / 2);
  for (int i = 2; i + 1 < length; i += 2) {
    decoded += static_cast<char>(hexDigit(value[i]) * 16 + hexDigit(value[i + 1]));
  }
  return decoded;
}

// A lock's number among PostgreSQL's advisory locks: the same for every service that names it
// alike, whatever its build (FNV-1a, 64 bits).
std::int64_t advisoryKey(const std::string& name) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  return static_cast<std::int64_t>(hash);
}

class PostgresqlDatabase : public Database {
 public:
  explicit PostgresqlDatabase(const std::string& connection)
      : connection_(PQconnectdb(connection.c_str())) {
    if (!connection_ || PQstatus(connection_.get()) != CONNECTION_OK) {
      throw DatabaseError(connection_ ? trimmed(PQerrorMessage(connection_.get()))
                                      : "no memory for a connection");
    }
    // Notices (such as "relation already exists, skipping") are not errors; they are not shown.
    PQsetNoticeProcessor(
        connection_.get(), [](void*, const char*) {}, nullptr);
  }

  void execute(const std::string& sql, const std::vector<SqlValue>& parameters) override {
    run(sql, parameters);
  }

  std::vector<SqlRow> query(const std::string& sql,
                            const std::vector<SqlValue>& parameters) override {
    const Result result = run(sql, parameters);
    std::vector<SqlRow> rows;
    const int columns = PQnfields(result.get());
    for (int row = 0; row < PQntuples(result.get()); ++row) {
      SqlRow& values = rows.emplace_back();
      for (int column = 0; column < columns; ++column) {
        if (PQgetisnull(result.get(), row, column)) {
          values.emplace_back();
          continue;
        }
        const char* value = PQgetvalue(result.get(), row, column);
        const int length = PQgetlength(result.get(), row, column);
        values.emplace_back(PQftype(result.get(), column) == kByteaType
                                ? decodedBytes(value, length)
                                : std::string(value, length));
      }
    }
    return rows;
  }

  void beginWriting() override { run("BEGIN", {}); }
  void commit() override { run("COMMIT", {}); }
  void rollback() noexcept override {
    if (PQstatus(connection_.get()) == CONNECTION_OK) {
      Result(PQexec(connection_.get(), "ROLLBACK"));
    }
  }

  // One round trip for all of them, taken in the names' order, the order every version of the
  // service sharing the database takes them in.
  void lockUntilCommit(const std::set<std::string>& names) override {
    std::string keys = "{";
    for (const std::string& name : names) {
      if (keys.size() > 1) keys += ',';
      keys += std::to_string(advisoryKey(name));
    }
    keys += '}';
    run("SELECT COUNT(pg_advisory_xact_lock(taken.key)) FROM (SELECT key FROM"
        " unnest(?1::bigint[]) WITH ORDINALITY AS listed (key, place) ORDER BY place) AS taken",
        {text(keys)});
  }

  const char* engine() const override { return "PostgreSQL"; }
  std::string location() const override {
    return std::string("database ") + PQdb(connection_.get()) + " on " + PQhost(connection_.get()) +
           " port " + PQport(connection_.get());
  }
  const char* generatedKeyType() const override {
    return "BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY";
  }
  const char* bytesType() const override { return "BYTEA"; }

 private:
  static std::string trimmed(std::string message) {
    while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back()))) {
      message.pop_back();
    }
    return message;
  }

  Result run(const std::string& sql, const std::vector<SqlValue>& parameters) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const SqlValue& parameter : parameters) {
      values.push_back(parameter.value ? parameter.value->data() : nullptr);
      lengths.push_back(parameter.value ? static_cast<int>(parameter.value->size()) : 0);
      // Bytes go in binary form, so that nothing in them is read as text.
      formats.push_back(parameter.bytes ? 1 : 0);
    }
    const std::string* name = prepared(sql, static_cast<int>(parameters.size()));
    Result result(PQexecPrepared(connection_.get(), name->c_str(),
                                 static_cast<int>(parameters.size()), values.data(), lengths.data(),
                                 formats.data(), 0));
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      throw DatabaseError(
          trimmed(result ? PQresultErrorMessage(result.get()) : PQerrorMessage(connection_.get())));
    }
    return result;
  }

  // Statements are prepared once per connection, as the server keeps them across transactions:
  // the same few run for every report, and planning each anew cost more than running it.
  const std::string* prepared(const std::string& sql, int parameterCount) {
    const auto found = statements_.find(sql);
    if (found != statements_.end()) return &found->second;
    std::string name = "s" + std::to_string(statements_.size());
    const Result result(PQprepare(connection_.get(), name.c_str(),
                                  withDollarParameters(sql).c_str(), parameterCount, nullptr));
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
      throw DatabaseError(
          trimmed(result ? PQresultErrorMessage(result.get()) : PQerrorMessage(connection_.get())));
    }
    return &statements_.emplace(sql, std::move(name)).first->second;
  }

  std::unique_ptr<PGconn, ConnectionRelease> connection_;
  std::map<std::string, std::string> statements_;
};

}  // namespace

std::unique_ptr<Database> openPostgresqlDatabase(const std::string& connection) {
  return std::make_unique<PostgresqlDatabase>(connection);
}
