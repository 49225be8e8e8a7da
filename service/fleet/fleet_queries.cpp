#include "service/fleet/fleet_queries.h"

#include <algorithm>
#include <map>

#include "service/fleet/fleet_scope.h"

namespace {

// A machine is shown by the UUID and serial it is known by, also when its latest run (a user's)
// could not read them.
const std::string kSummaryColumns =
    "SELECT m.id, r.host_name, COALESCE(r.serial, m.serial), COALESCE(r.uuid, m.uuid),"
    " r.mac_addresses, r.account_id, r.account_name,"
    " r.received_at, r.overall, r.cpu, r.memory, r.display, r.network, r.other, r.overall_note,"
    " r.rules_name, r.rules_version,"
    " (SELECT COUNT(*) FROM reports a WHERE a.machine_id = m.id), m.retired";

// Verdict columns sort from the best verdict to the worst, not by their words.
std::string byVerdict(const std::string& column) {
  return "CASE r." + column +
         " WHEN 'yes' THEN 0 WHEN 'next' THEN 1 WHEN 'unknown' THEN 2 ELSE 3 END";
}

// The ORDER BY of `filter`; the key is one of the fixed sort keys, never text from the request.
std::string orderOf(const FleetFilter& filter) {
  static const std::map<std::string, std::string> kOrders = {
      {"host", "COALESCE(r.host_name, '')"},
      {"serial", "COALESCE(r.serial, '')"},
      {"uuid", "COALESCE(r.uuid, '')"},
      {"account", "COALESCE(r.account_name, '')"},
      {"received", "r.received_at"},
      {"overall", byVerdict("overall")},
      {"cpu", byVerdict("cpu")},
      {"memory", byVerdict("memory")},
      {"display", byVerdict("display")},
      {"network", byVerdict("network")},
      {"other", byVerdict("other")},
  };
  const char* direction = filter.descending ? " DESC" : "";
  std::string order = " ORDER BY " + kOrders.at(filter.sort) + direction;
  // Machines alike in the key keep one order, so that pages neither repeat nor skip one.
  if (filter.sort != "host") order += ", COALESCE(r.host_name, '')";
  return order + ", m.id" + direction;
}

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
  machine.retired = valueOf(row.at(i++)) == "1";
  return machine;
}

std::vector<MachineSummary> summariesOf(const std::vector<SqlRow>& rows) {
  std::vector<MachineSummary> machines;
  machines.reserve(rows.size());
  for (const SqlRow& row : rows) machines.push_back(summaryOf(row));
  return machines;
}

bool machineExists(Database& database, const std::string& id) {
  return !database.query("SELECT id FROM machines WHERE id = ?1", {text(id)}).empty();
}

}  // namespace

std::vector<MachineSummary> latestReports(Database& database, const FleetFilter& filter) {
  std::vector<SqlValue> parameters;
  const std::string sql =
      kSummaryColumns + machinesSelectedBy(filter, true, parameters) + orderOf(filter);
  return summariesOf(database.query(sql, parameters));
}

MachinePage machinesOnPage(Database& database, const FleetFilter& filter) {
  std::vector<SqlValue> parameters;
  const std::string selected = machinesSelectedBy(filter, true, parameters);
  MachinePage page;
  page.total = std::stoul(valueOf(database.query("SELECT COUNT(*)" + selected, parameters)[0][0]));
  const std::size_t pages =
      std::max<std::size_t>(1, (page.total + kMachinesPerPage - 1) / kMachinesPerPage);
  page.page = std::min(filter.page, pages);
  // Both numbers are the service's own, never text from the request.
  page.machines = summariesOf(database.query(
      kSummaryColumns + selected + orderOf(filter) + " LIMIT " + std::to_string(kMachinesPerPage) +
          " OFFSET " + std::to_string((page.page - 1) * kMachinesPerPage),
      parameters));
  return page;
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
  for (const SqlRow& row : database.query(
           "SELECT id, received_at, remote_address, overall, cpu, memory, display, network, other,"
           " overall_note, rules_name, rules_version FROM reports WHERE machine_id = ?1"
           " ORDER BY id DESC",
           {text(id)})) {
    ReportSummary report;
    report.id = valueOf(row[0]);
    report.receivedAt = valueOf(row[1]);
    report.remoteAddress = valueOf(row[2]);
    report.overall = valueOf(row[3]);
    for (std::size_t i = 0; i < report.categories.size(); ++i) {
      report.categories[i] = valueOf(row[4 + i]);
    }
    report.overallNote = valueOf(row[9]);
    report.rulesName = valueOf(row[10]);
    report.rulesVersion = valueOf(row[11]);
    reports.push_back(std::move(report));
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

std::vector<DecidingNote> decidingNotesOf(Database& database, const std::string& report) {
  std::vector<DecidingNote> notes;
  for (const SqlRow& row : database.query("SELECT category, verdict, note FROM deciding_notes"
                                          " WHERE report_id = ?1 ORDER BY category, note",
                                          {text(report)})) {
    notes.push_back({valueOf(row[0]),
                     verdictOfStatusWord(valueOf(row[1])).value_or(Verdict::undetermined),
                     valueOf(row[2])});
  }
  return notes;
}

std::optional<std::string> reportPart(Database& database, const std::string& report,
                                      const std::string& part) {
  // The column is one of two fixed names, never text from the request.
  const auto rows =
      database.query(std::string("SELECT ") + (part == "report" ? "report" : "answer") +
                         " FROM reports WHERE id = ?1",
                     {text(report)});
  if (rows.empty()) return std::nullopt;
  return valueOf(rows[0][0]);
}

bool retireMachine(Database& database, const std::string& id) {
  if (!machineExists(database, id)) return false;
  database.execute("UPDATE machines SET retired = 1 WHERE id = ?1", {text(id)});
  return true;
}

bool deleteMachine(Database& database, const std::string& id) {
  database.beginWriting();
  try {
    if (!machineExists(database, id)) {
      database.commit();
      return false;
    }
    database.execute(
        "DELETE FROM deciding_notes WHERE report_id IN (SELECT id FROM reports WHERE machine_id = "
        "?1)",
        {text(id)});
    database.execute("UPDATE machines SET latest_report_id = NULL WHERE id = ?1", {text(id)});
    database.execute("DELETE FROM reports WHERE machine_id = ?1", {text(id)});
    database.execute("DELETE FROM machines WHERE id = ?1", {text(id)});
    database.commit();
  } catch (...) {
    database.rollback();
    throw;
  }
  return true;
}
