#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "service/fleet/fleet_filter.h"
#include "service/store/database.h"

// A request for a page: the fleet page (/), an export (/machines.csv, /machines.json), a
// machine's page (/machines/ID), two of its reports compared (/machines/ID/compare?a=R&b=R), a
// report's answer or the report as sent (/reports/ID/answer.xml, /reports/ID/report.xml), the
// style sheet (/fleet.css), or retiring or deleting a machine (/machines/ID/retire,
// /machines/ID/delete: a GET asks for confirmation, a POST does it).
struct PageRequest {
  enum class Kind {
    fleet,
    csv,
    json,
    machine,
    compare,
    answer,
    report,
    styleSheet,
    confirmation,
    change
  };
  Kind kind = Kind::fleet;
  FleetFilter filter;
  std::string machineId;
  std::string reportId;
  std::string action;  // "retire" or "delete"
  std::string olderReport;
  std::string newerReport;
  unsigned staleAfterDays = 30;
  // Why the query cannot be served (a filter value that is not allowed); empty when it can.
  // Kept for after the access checks, so that nobody learns of the filters without the token.
  std::string filterRefusal;

  // Whether the request changes the store, and so must come from the pages themselves.
  bool changes() const { return kind == Kind::change; }
};

// The page that `method` and `target` ask for; nullopt when the target names none. A method the
// page does not take leaves `allowed` (for an Allow header) set and returns nullopt.
std::optional<PageRequest> pageRequestOf(std::string_view method, std::string_view target,
                                         std::string& allowed);

struct PageContent {
  PageContent(unsigned status, std::string contentType, std::string body, std::string location = "")
      : status(status),
        contentType(std::move(contentType)),
        body(std::move(body)),
        location(std::move(location)) {}

  unsigned status;
  std::string contentType;
  std::string body;
  std::string location;  // where a change sends the browser next (status 303)
};

// The page, read from `database` (or the change made to it); 404 for a machine or a report that
// is not there.
PageContent renderPage(Database& database, const PageRequest& request);
