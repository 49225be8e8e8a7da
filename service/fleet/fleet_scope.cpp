#include "service/fleet/fleet_scope.h"

#include <cctype>

namespace {

// The parameter's place, as the statements write it.
std::string bound(std::vector<SqlValue>& parameters, std::string value) {
  parameters.push_back(text(std::move(value)));
  return "?" + std::to_string(parameters.size());
}

// `search` as a LIKE pattern that finds it anywhere, its own % _ and \ taken as they are.
std::string containing(const std::string& search) {
  std::string pattern = "%";
  for (const char c : search) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return pattern + "%";
}

}  // namespace

std::string machinesSelectedBy(const FleetFilter& filter, bool byVerdict,
                               std::vector<SqlValue>& parameters) {
  std::string sql = " FROM machines m JOIN reports r ON r.id = m.latest_report_id WHERE ";
  sql += filter.retired ? "m.retired = 1" : "m.retired = 0";
  // The column is one of the filter's fixed names, never text from the request.
  if (byVerdict && !filter.column.empty()) {
    if (filter.equals) {
      sql += " AND r." + filter.column + " = " + bound(parameters, *filter.equals);
    } else {
      sql += " AND r." + filter.column + " <> 'yes'";
    }
  }
  if (byVerdict && !filter.note.empty() && filter.category) {
    sql +=
        " AND EXISTS (SELECT 1 FROM deciding_notes n WHERE n.report_id = r.id AND n.category = " +
        bound(parameters, *filter.category) + " AND n.note = " + bound(parameters, filter.note) +
        ")";
  }
  if (filter.stale) sql += " AND r.received_at < " + bound(parameters, filter.staleBefore);
  if (!filter.search.empty()) {
    const std::string pattern = bound(parameters, containing(filter.search));
    sql += " AND (";
    const char* separator = "";
    for (const char* column :
         {"host_name", "serial", "uuid", "account_id", "account_name", "mac_addresses"}) {
      sql += separator + std::string("LOWER(COALESCE(r.") + column + ", '')) LIKE " + pattern +
             " ESCAPE '\\'";
      separator = " OR ";
    }
    sql += ")";
  }
  return sql;
}
