#include "service/store/database_url.h"

#include "service/store/postgresql_database.h"
#include "service/store/sqlite_database.h"

namespace {

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

std::unique_ptr<Database> openDatabase(const std::string& url) {
  if (startsWith(url, "postgresql://") || startsWith(url, "postgres://")) {
    return openPostgresqlDatabase(url);
  }
  // A libpq connection string is keyword=value pairs; a file name holds no "=" before a blank.
  const auto equals = url.find('=');
  if (equals != std::string::npos && url.find_first_of(" /") > equals) {
    return openPostgresqlDatabase(url);
  }
  if (startsWith(url, "sqlite:")) return openSqliteDatabase(url.substr(7));
  return openSqliteDatabase(url);
}
