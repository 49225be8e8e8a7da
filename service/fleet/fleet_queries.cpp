#include "service/fleet/fleet_queries.h"

namespace {

// A machine is shown by the UUID and serial it is known by, also when its latest run (a user's)
// could not read them.
const std::string kSummaryColumns =
    "SELECT m.id, r.host_name, COALESCE(r.serial, m.serial), COALESCE(r.uuid, m.uuid),"
    " r.mac_addresses, r.account_id, r.account_name,"
    " r.received_at, r.overall, r.cpu, r.memory, r.display, r.network, r.other, r.overall_note,"
    " r.rules_name, r.rules_version,"
    " (SELECT COUNT(*) FROM reports a WHERE a.machine_id = m.id)";

std::string valueOf(const std::optional<std::string>& column) { return column.value_or(""); }

MachineSummary summaryOf(const SqlRow& row) {
  MachineSummary machine;
  std::size_t i = 0;
  for (std::string* field :
       {&machine.id, &machine.hostName, &machine.serial, &machine.uuid, &machine.macAddresses,
        &machine.accountId, &machine.accountName, &machine.receivedAt, &machine.overall}) {
    *field = valueOf(row.at(i++));
  }
  for (std::string& category : machine.categories) category = valueOf(row.at(i++));
  machine.overallNote = valueOf(row.at(i++));
  machine.rulesName = valueOf(row.at(i++));
  machine.rulesVersion = valueOf(row.at(i++));
  machine.reports = valueOf(row.at(i++));
  return machine;
}

}  // namespace

std::vector<MachineSummary> latestReports(Database& database, const FleetFilter& filter) {
  std::string sql =
      kSummaryColumns + " FROM machines m JOIN reports r ON r.id = m.latest_report_id";
  std::vector<SqlValue> parameters;
  // The column is one of the filter's fixed names, never text from the request.
  if (!filter.column.empty()) {
    if (filter.equals) {
      sql += " WHERE r." + filter.column + " = ?1";
      parameters.push_back(text(*filter.equals));
    } else {
      sql += " WHERE r." + filter.column + " <> 'yes'";
    }
  }
  sql += " ORDER BY r.host_name, m.id";
  std::vector<MachineSummary> machines;
  for (const SqlRow& row : database.query(sql, parameters)) machines.push_back(summaryOf(row));
  return machines;
}

std::optional<std::pair<MachineSummary, std::string>> machineWithAnswer(Database& database,
                                                                        const std::string& id) {
  const auto rows =
      database.query(kSummaryColumns +
                         ", r.answer FROM machines m JOIN reports r ON r.id = m.latest_report_id"
                         " WHERE m.id = ?1",
                     {text(id)});
  if (rows.empty()) return std::nullopt;
  return std::make_pair(summaryOf(rows[0]), valueOf(rows[0].back()));
}

std::vector<ReportSummary> reportsOf(Database& database, const std::string& id) {
  std::vector<ReportSummary> reports;
  for (const SqlRow& row :
       database.query("SELECT id, received_at, remote_address, overall, rules_version FROM reports"
                      " WHERE machine_id = ?1 ORDER BY id DESC",
                      {text(id)})) {
    reports.push_back(
        {valueOf(row[0]), valueOf(row[1]), valueOf(row[2]), valueOf(row[3]), valueOf(row[4])});
  }
  return reports;
}

std::vector<std::string> senderAddressesOf(Database& database, const std::string& id) {
  std::vector<std::string> addresses;
  for (const SqlRow& row : database.query(
           "SELECT remote_address FROM reports WHERE machine_id = ?1 AND remote_address IS NOT NULL"
           " GROUP BY remote_address ORDER BY MIN(id)",
           {text(id)})) {
    addresses.push_back(valueOf(row[0]));
  }
  return addresses;
}
