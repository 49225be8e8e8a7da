#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "service/fleet/fleet_filter.h"
#include "service/store/database.h"

// A GET of the fleet page (/), an export (/machines.csv, /machines.json) or a machine's page
// (/machines/ID).
struct PageRequest {
  enum class Kind { fleet, csv, json, machine };
  Kind kind = Kind::fleet;
  FleetFilter filter;
  std::string machineId;
  // Why the query cannot be served (a filter value that is not allowed); empty when it can.
  // Kept for after the access checks, so that nobody learns of the filters without the token.
  std::string filterRefusal;
};

// The page `target` asks for; nullopt when it names none.
std::optional<PageRequest> pageRequestOf(std::string_view target);

struct PageContent {
  unsigned status = 200;
  std::string contentType;
  std::string body;
};

// The page, read from `database`; 404 for a machine that is not there.
PageContent renderPage(Database& database, const PageRequest& request);
