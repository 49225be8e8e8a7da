#pragma once

#include <string>
#include <vector>

#include "service/fleet/fleet_queries.h"

// One row per machine with its latest report: a header line, then the rows, each line ended by
// CR LF.
std::string machinesCsv(const std::vector<MachineSummary>& machines);

// An array of one object per machine, with the same fields as the CSV.
std::string machinesJson(const std::vector<MachineSummary>& machines);
