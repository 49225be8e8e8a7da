#pragma once

#include <string>
#include <vector>

#include "service/fleet/fleet_filter.h"
#include "service/fleet/fleet_queries.h"

// The fleet page: how many machines stand at each verdict, links that filter, and one row per
// machine with its latest verdicts, linked to its own page. Everything from a report is escaped.
std::string fleetPage(const std::vector<MachineSummary>& machines, const FleetFilter& filter);

// One machine's page: its identity and every address it sent from, the rows of the answer to its
// latest report (categories, devices, notes), and all its reports, the latest first.
std::string machinePage(const MachineSummary& machine, const std::string& latestAnswer,
                        const std::vector<std::string>& senderAddresses,
                        const std::vector<ReportSummary>& reports);
