#pragma once

#include <string>

#include "service/fleet/fleet_filter.h"
#include "service/fleet/fleet_queries.h"
#include "service/fleet/fleet_summary.h"

// The fleet page: why the machines are held back (counts per verdict and per category, the most
// frequent deciding notes, each a link to the machines it counts), a search box, export links
// for the whole filtered set, and one page of machines with links to the other pages, each
// column header a link that sorts by it. Everything from a report is escaped.
std::string fleetPage(const MachinePage& machines, const FleetSummary& summary,
                      const FleetFilter& filter, unsigned staleAfterDays);
