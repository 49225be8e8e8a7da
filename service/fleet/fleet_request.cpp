#include "service/fleet/fleet_request.h"

#include "service/fleet/fleet_export.h"
#include "service/fleet/fleet_pages.h"
#include "service/fleet/fleet_queries.h"

namespace {

constexpr std::string_view kMachinePrefix = "/machines/";

}  // namespace

std::optional<PageRequest> pageRequestOf(std::string_view target) {
  const std::string_view path = target.substr(0, target.find('?'));
  PageRequest request;
  if (path == "/") {
    request.kind = PageRequest::Kind::fleet;
  } else if (path == "/machines.csv") {
    request.kind = PageRequest::Kind::csv;
  } else if (path == "/machines.json") {
    request.kind = PageRequest::Kind::json;
  } else if (path.substr(0, kMachinePrefix.size()) == kMachinePrefix &&
             path.size() > kMachinePrefix.size() && path.size() <= kMachinePrefix.size() + 18 &&
             path.find_first_not_of("0123456789", kMachinePrefix.size()) ==
                 std::string_view::npos) {
    request.kind = PageRequest::Kind::machine;
    request.machineId = std::string(path.substr(kMachinePrefix.size()));
    return request;
  } else {
    return std::nullopt;
  }
  const auto filter = parseFleetFilter(std::string(target), request.filterRefusal);
  if (filter) request.filter = *filter;
  return request;
}

PageContent renderPage(Database& database, const PageRequest& request) {
  switch (request.kind) {
    case PageRequest::Kind::fleet:
      return {200, "text/html; charset=utf-8",
              fleetPage(latestReports(database, request.filter), request.filter)};
    case PageRequest::Kind::csv:
      return {200, "text/csv; charset=utf-8", machinesCsv(latestReports(database, request.filter))};
    case PageRequest::Kind::json:
      return {200, "application/json", machinesJson(latestReports(database, request.filter))};
    case PageRequest::Kind::machine:
      break;
  }
  const auto machine = machineWithAnswer(database, request.machineId);
  if (!machine) return {404, "text/plain; charset=utf-8", "No such machine\n"};
  return {
      200, "text/html; charset=utf-8",
      machinePage(machine->first, machine->second, senderAddressesOf(database, request.machineId),
                  reportsOf(database, request.machineId))};
}
