#include "service/store/database_url.h"

// The Windows build carries no database client; the service there judges runs and keeps nothing.
std::unique_ptr<Database> openDatabase(const std::string&) {
  throw DatabaseError(
      "this build of the service keeps no reports: neither SQLite nor PostgreSQL is built in");
}
