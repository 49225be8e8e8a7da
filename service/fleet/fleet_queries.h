#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "service/fleet/fleet_filter.h"
#include "service/report_record.h"
#include "service/store/database.h"

// The machines a fleet page shows at most.
inline constexpr std::size_t kMachinesPerPage = 100;

// One machine with what its latest report says.
struct MachineSummary {
  std::string id;
  std::string hostName;
  std::string serial;
  std::string uuid;
  std::string macAddresses;
  std::string accountId;
  std::string accountName;
  std::string receivedAt;
  std::string overall;                                       // status word
  std::array<std::string, kCategoryTags.size()> categories;  // status words, CPU to Other
  std::string overallNote;
  std::string rulesName;
  std::string rulesVersion;
  std::string reports;  // how many reports the machine sent
  bool retired = false;
};

// A report of one machine.
struct ReportSummary {
  std::string id;
  std::string receivedAt;
  std::string remoteAddress;
  std::string overall;
  std::array<std::string, kCategoryTags.size()> categories;
  std::string overallNote;
  std::string rulesName;
  std::string rulesVersion;
};

// One page of the machines `filter` lets through, in its order, and how many there are in all.
// A page beyond the last is the last.
struct MachinePage {
  std::vector<MachineSummary> machines;
  std::size_t total = 0;
  std::size_t page = 1;
};

// Every machine `filter` lets through, in its order, each with its latest report.
std::vector<MachineSummary> latestReports(Database& database, const FleetFilter& filter);

// The page of those machines that `filter.page` names.
MachinePage machinesOnPage(Database& database, const FleetFilter& filter);

// One machine's summary, and the answer its latest report got; nullopt when there is no such
// machine.
std::optional<std::pair<MachineSummary, std::string>> machineWithAnswer(Database& database,
                                                                        const std::string& id);

// Every address one machine's reports came from, in the order first seen.
std::vector<std::string> senderAddressesOf(Database& database, const std::string& id);

// Every report of one machine, the latest first.
std::vector<ReportSummary> reportsOf(Database& database, const std::string& id);

// The notes that decided `report`'s categories, in the order they were kept.
std::vector<DecidingNote> decidingNotesOf(Database& database, const std::string& report);

// One stored part of a report: "answer" (text) or "report" (the bytes as they came); nullopt when
// there is no such report.
std::optional<std::string> reportPart(Database& database, const std::string& report,
                                      const std::string& part);

// Retires the machine (hidden from lists and exports, kept in the store); false when there is
// no such machine.
bool retireMachine(Database& database, const std::string& id);

// Deletes the machine and every report of it; false when there is no such machine.
bool deleteMachine(Database& database, const std::string& id);
