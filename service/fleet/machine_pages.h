#pragma once

#include <string>
#include <vector>

#include "service/fleet/fleet_queries.h"

// One machine's page: its identity and every address it sent from, whether it is stale or
// retired, the rows of the answer to its latest report (categories, devices, notes), every
// report with links to its answer and to the report as sent, a form that compares two of them,
// and the ways to retire or delete it. Everything from a report is escaped.
std::string machinePage(const MachineSummary& machine, const std::string& latestAnswer,
                        const std::vector<std::string>& senderAddresses,
                        const std::vector<ReportSummary>& reports, const std::string& staleBefore);

// Two reports of one machine side by side, category by category, with the notes that decided
// each.
std::string reportComparison(const MachineSummary& machine, const ReportSummary& older,
                             const std::vector<DecidingNote>& olderNotes,
                             const ReportSummary& newer,
                             const std::vector<DecidingNote>& newerNotes);

// What "retire" or "delete" does to the machine, with a button that does it (a POST to the same
// address) and a way back.
std::string confirmationPage(const MachineSummary& machine, const std::string& action);
