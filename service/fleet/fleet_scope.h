#pragma once

#include <string>
#include <vector>

#include "service/fleet/fleet_filter.h"
#include "service/store/database.h"

// The FROM and WHERE of a query over every machine with its latest report (m: machines, r:
// reports) that `filter` lets through; its values are appended to `parameters`. With
// `byVerdict` false the verdict, category and note are left out, for counts that offer them.
std::string machinesSelectedBy(const FleetFilter& filter, bool byVerdict,
                               std::vector<SqlValue>& parameters);
