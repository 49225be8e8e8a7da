#include "service/fleet/fleet_summary.h"

#include <algorithm>
#include <cctype>

#include "service/fleet/fleet_scope.h"

namespace {

constexpr const char* kStatusWords[] = {"yes", "next", "unknown", "no"};

std::size_t count(const std::optional<std::string>& value) {
  return value ? std::stoul(*value) : 0;
}

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

FleetSummary fleetSummary(Database& database, const FleetFilter& filter) {
  FleetSummary summary;
  // One pass over the machines for every count, so the page costs one scan however many.
  std::vector<SqlValue> parameters;
  std::string sql = "SELECT ";
  for (const char* word : kStatusWords) {
    sql += std::string("SUM(CASE WHEN r.overall = '") + word + "' THEN 1 ELSE 0 END), ";
  }
  for (const char* tag : kCategoryTags) {
    const std::string column = "r." + lowered(tag);
    sql += "SUM(CASE WHEN " + column + " = 'no' THEN 1 ELSE 0 END), SUM(CASE WHEN " + column +
           " = 'unknown' THEN 1 ELSE 0 END), ";
  }
  parameters.push_back(text(filter.staleBefore));
  sql += "SUM(CASE WHEN r.received_at < ?1 THEN 1 ELSE 0 END)";
  sql += machinesSelectedBy(filter, false, parameters);
  const SqlRow counts = database.query(sql, parameters).at(0);
  std::size_t at = 0;
  for (std::size_t& verdict : summary.verdicts) verdict = count(counts[at++]);
  for (CategoryBlocks& category : summary.categories) {
    category.notCompatible = count(counts[at++]);
    category.undetermined = count(counts[at++]);
  }
  summary.stale = count(counts[at++]);

  parameters.clear();
  const auto rows = database.query(
      "SELECT n.category, n.note, COUNT(*) FROM deciding_notes n WHERE n.report_id IN (SELECT "
      "r.id" +
          machinesSelectedBy(filter, false, parameters) +
          ") GROUP BY n.category, n.note ORDER BY COUNT(*) DESC, n.note",
      parameters);
  for (const SqlRow& row : rows) {
    const auto tag = std::find(kCategoryTags.begin(), kCategoryTags.end(), row[0].value_or(""));
    if (tag == kCategoryTags.end()) continue;
    auto& notes = summary.categories[tag - kCategoryTags.begin()].notes;
    if (notes.size() < kNotesPerCategory) notes.push_back({row[1].value_or(""), count(row[2])});
  }
  summary.retired =
      count(database.query("SELECT COUNT(*) FROM machines WHERE retired = 1").at(0).at(0));
  return summary;
}
