#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "service/fleet/fleet_filter.h"
#include "service/report_record.h"
#include "service/store/database.h"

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
};

// An earlier (or the latest) report of one machine.
struct ReportSummary {
  std::string id;
  std::string receivedAt;
  std::string remoteAddress;
  std::string overall;
  std::string rulesVersion;
};

// The machines `filter` lets through, by host name, each with its latest report.
std::vector<MachineSummary> latestReports(Database& database, const FleetFilter& filter);

// One machine's summary, and the answer its latest report got; nullopt when there is no such
// machine.
std::optional<std::pair<MachineSummary, std::string>> machineWithAnswer(Database& database,
                                                                        const std::string& id);

// Every address one machine's reports came from, in the order first seen.
std::vector<std::string> senderAddressesOf(Database& database, const std::string& id);

// Every report of one machine, the latest first.
std::vector<ReportSummary> reportsOf(Database& database, const std::string& id);
