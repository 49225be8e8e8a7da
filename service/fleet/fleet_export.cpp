#include "service/fleet/fleet_export.h"

#include "service/fleet/text_escaping.h"

namespace {

// The exported fields in order, by name, as both exports write them.
std::vector<std::pair<std::string, std::string>> fieldsOf(const MachineSummary& machine) {
  std::vector<std::pair<std::string, std::string>> fields = {
      {"machine_id", machine.id},
      {"host_name", machine.hostName},
      {"serial", machine.serial},
      {"uuid", machine.uuid},
      {"mac_addresses", machine.macAddresses},
      {"account_id", machine.accountId},
      {"account_name", machine.accountName},
      {"received_at", machine.receivedAt},
      {"overall", machine.overall},
  };
  for (std::size_t i = 0; i < kCategoryTags.size(); ++i) {
    fields.emplace_back(kCategoryTags[i], machine.categories[i]);
  }
  fields.emplace_back("overall_note", machine.overallNote);
  fields.emplace_back("rules", machine.rulesName);
  fields.emplace_back("rules_version", machine.rulesVersion);
  fields.emplace_back("reports", machine.reports);
  return fields;
}

}  // namespace

std::string machinesCsv(const std::vector<MachineSummary>& machines) {
  std::string csv;
  bool first = true;
  for (const auto& [name, value] : fieldsOf(MachineSummary{})) {
    csv += (first ? "" : ",") + name;
    first = false;
  }
  csv += "\r\n";
  for (const MachineSummary& machine : machines) {
    first = true;
    for (const auto& [name, value] : fieldsOf(machine)) {
      csv += (first ? "" : ",") + csvField(value);
      first = false;
    }
    csv += "\r\n";
  }
  return csv;
}

std::string machinesJson(const std::vector<MachineSummary>& machines) {
  std::string json = "[";
  for (std::size_t m = 0; m < machines.size(); ++m) {
    json += m == 0 ? "\n  {" : ",\n  {";
    bool first = true;
    for (const auto& [name, value] : fieldsOf(machines[m])) {
      json += (first ? "" : ", ") + jsonString(name) + ": " + jsonString(value);
      first = false;
    }
    json += "}";
  }
  return json + (machines.empty() ? "]\n" : "\n]\n");
}
