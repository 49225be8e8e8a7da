#include "service/fleet/fleet_request.h"

#include <algorithm>

#include "service/fleet/fleet_export.h"
#include "service/fleet/fleet_page.h"
#include "service/fleet/fleet_queries.h"
#include "service/fleet/fleet_summary.h"
#include "service/fleet/machine_pages.h"
#include "service/fleet/page_layout.h"

namespace {

constexpr std::string_view kMachinePrefix = "/machines/";
constexpr std::string_view kReportPrefix = "/reports/";
constexpr const char* kHtml = "text/html; charset=utf-8";

// Ids are the store's generated keys: digits, and no more than a 64-bit key has.
bool isId(std::string_view text) {
  return !text.empty() && text.size() <= 18 &&
         text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The id after `prefix` in `path` and what follows it ("" or "/retire" ...); nullopt when the
// path does not start with the prefix and an id.
std::optional<std::pair<std::string, std::string_view>> idAfter(std::string_view path,
                                                                std::string_view prefix) {
  if (!path.starts_with(prefix)) return std::nullopt;
  const std::string_view rest = path.substr(prefix.size());
  const auto slash = std::min(rest.find('/'), rest.size());
  if (!isId(rest.substr(0, slash))) return std::nullopt;
  return std::make_pair(std::string(rest.substr(0, slash)), rest.substr(slash));
}

// The value of `name` in the query of `target`, when it is an id.
std::optional<std::string> idParameter(std::string_view target, std::string_view name) {
  const auto question = target.find('?');
  if (question == std::string_view::npos) return std::nullopt;
  std::string_view query = target.substr(question + 1);
  while (!query.empty()) {
    const auto end = std::min(query.find('&'), query.size());
    const std::string_view pair = query.substr(0, end);
    query = query.substr(std::min(end + 1, query.size()));
    if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=' &&
        isId(pair.substr(name.size() + 1))) {
      return std::string(pair.substr(name.size() + 1));
    }
  }
  return std::nullopt;
}

PageContent notFound(const char* what) { return {404, "text/plain; charset=utf-8", what}; }

PageContent compared(Database& database, const PageRequest& request) {
  const auto machine = machineWithAnswer(database, request.machineId);
  if (!machine) return notFound("No such machine\n");
  const auto reports = reportsOf(database, request.machineId);
  const auto find = [&](const std::string& id) {
    return std::find_if(reports.begin(), reports.end(),
                        [&](const ReportSummary& report) { return report.id == id; });
  };
  auto older = find(request.olderReport);
  auto newer = find(request.newerReport);
  if (older == reports.end() || newer == reports.end()) {
    return notFound("No such report of this machine\n");
  }
  // Reports are listed the latest first: the earlier one goes on the left.
  if (older < newer) std::swap(older, newer);
  return {200, kHtml,
          reportComparison(machine->first, *older, decidingNotesOf(database, older->id), *newer,
                           decidingNotesOf(database, newer->id))};
}

PageContent changed(Database& database, const PageRequest& request) {
  if (request.action == "retire") {
    if (!retireMachine(database, request.machineId)) return notFound("No such machine\n");
    return {303, "text/plain; charset=utf-8", "Retired\n", "/machines/" + request.machineId};
  }
  if (!deleteMachine(database, request.machineId)) return notFound("No such machine\n");
  return {303, "text/plain; charset=utf-8", "Deleted\n", "/"};
}

}  // namespace

std::optional<PageRequest> pageRequestOf(std::string_view method, std::string_view target,
                                         std::string& allowed) {
  const std::string_view path = target.substr(0, target.find('?'));
  PageRequest request;
  std::string methods = "GET";
  allowed.clear();
  if (path == "/") {
    request.kind = PageRequest::Kind::fleet;
  } else if (path == "/machines.csv") {
    request.kind = PageRequest::Kind::csv;
  } else if (path == "/machines.json") {
    request.kind = PageRequest::Kind::json;
  } else if (path == "/fleet.css") {
    request.kind = PageRequest::Kind::styleSheet;
  } else if (const auto machine = idAfter(path, kMachinePrefix)) {
    request.machineId = machine->first;
    const std::string_view rest = machine->second;
    if (rest.empty()) {
      request.kind = PageRequest::Kind::machine;
    } else if (rest == "/compare") {
      request.kind = PageRequest::Kind::compare;
      const auto older = idParameter(target, "a");
      const auto newer = idParameter(target, "b");
      if (!older || !newer) request.filterRefusal = "a and b name the two reports to compare";
      request.olderReport = older.value_or("");
      request.newerReport = newer.value_or("");
    } else if (rest == "/retire" || rest == "/delete") {
      methods = "GET, POST";
      request.action = std::string(rest.substr(1));
      request.kind = method == "POST" ? PageRequest::Kind::change : PageRequest::Kind::confirmation;
    } else {
      return std::nullopt;
    }
  } else if (const auto report = idAfter(path, kReportPrefix)) {
    request.reportId = report->first;
    if (report->second == "/answer.xml") {
      request.kind = PageRequest::Kind::answer;
    } else if (report->second == "/report.xml") {
      request.kind = PageRequest::Kind::report;
    } else {
      return std::nullopt;
    }
  } else {
    return std::nullopt;
  }
  if (method != "GET" && !(method == "POST" && methods == "GET, POST")) {
    allowed = methods;
    return std::nullopt;
  }
  if (request.kind == PageRequest::Kind::fleet || request.kind == PageRequest::Kind::csv ||
      request.kind == PageRequest::Kind::json) {
    const auto filter = parseFleetFilter(std::string(target), request.filterRefusal);
    if (filter) request.filter = *filter;
  }
  return request;
}

PageContent renderPage(Database& database, const PageRequest& request) {
  switch (request.kind) {
    case PageRequest::Kind::fleet:
      return {200, kHtml,
              fleetPage(machinesOnPage(database, request.filter),
                        fleetSummary(database, request.filter), request.filter,
                        request.staleAfterDays)};
    case PageRequest::Kind::csv:
      return {200, "text/csv; charset=utf-8", machinesCsv(latestReports(database, request.filter))};
    case PageRequest::Kind::json:
      return {200, "application/json", machinesJson(latestReports(database, request.filter))};
    case PageRequest::Kind::styleSheet:
      return {200, "text/css; charset=utf-8", kFleetStyleSheet};
    case PageRequest::Kind::answer:
    case PageRequest::Kind::report: {
      const bool answer = request.kind == PageRequest::Kind::answer;
      const auto part = reportPart(database, request.reportId, answer ? "answer" : "report");
      if (!part) return notFound("No such report\n");
      // The report declares its own character set; the answer is always UTF-8.
      return {200, answer ? "application/xml; charset=utf-8" : "application/xml", *part};
    }
    case PageRequest::Kind::compare:
      return compared(database, request);
    case PageRequest::Kind::change:
      return changed(database, request);
    case PageRequest::Kind::machine:
    case PageRequest::Kind::confirmation:
      break;
  }
  const auto machine = machineWithAnswer(database, request.machineId);
  if (!machine) return notFound("No such machine\n");
  if (request.kind == PageRequest::Kind::confirmation) {
    return {200, kHtml, confirmationPage(machine->first, request.action)};
  }
  return {
      200, kHtml,
      machinePage(machine->first, machine->second, senderAddressesOf(database, request.machineId),
                  reportsOf(database, request.machineId), request.filter.staleBefore)};
}
