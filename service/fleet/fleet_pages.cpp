#include "service/fleet/fleet_pages.h"

#include <map>
#include <sstream>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "service/fleet/text_escaping.h"
#include "service/verdict.h"

namespace {

using boost::property_tree::ptree;

const char* kStyle =
    "body{font-family:sans-serif;margin:1.5em}table{border-collapse:collapse}"
    "td,th{border:1px solid #bbb;padding:.25em .5em;text-align:left;vertical-align:top}"
    ".yes{background:#d8f0d8}.next{background:#eef6c8}.unknown{background:#f8ecc0}"
    ".no{background:#f6d0d0}nav a{margin-right:1em}";

std::string head(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" +
         htmlEscaped(title) + "</title><style>" + kStyle + "</style></head><body>\n<h1>" +
         htmlEscaped(title) + "</h1>\n";
}

// A verdict cell: the status word as its class, the wording as its text.
std::string verdictCell(const std::string& word) {
  const auto verdict = verdictOfStatusWord(word);
  return "<td class=\"" + htmlEscaped(word) + "\">" +
         htmlEscaped(verdict ? verdictText(*verdict) : word) + "</td>";
}

std::string cell(const std::string& text) { return "<td>" + htmlEscaped(text) + "</td>"; }

// The status words of the verdicts, from best to worst.
constexpr const char* kStatusWords[] = {"yes", "next", "unknown", "no"};

std::string filterLinks() {
  std::string links = "<nav>Show: <a href=\"/\">all</a>";
  for (const char* word : kStatusWords) {
    links += "<a href=\"/?verdict=" + std::string(word) + "\">" +
             htmlEscaped(verdictText(*verdictOfStatusWord(word))) + "</a>";
  }
  links += "| By category with anything but yes:";
  for (const char* category : kCategoryTags) {
    links += " <a href=\"/?category=" + std::string(category) + "\">" + category + "</a>";
  }
  return links + "</nav>\n";
}

}  // namespace

std::string fleetPage(const std::vector<MachineSummary>& machines, const FleetFilter& filter) {
  std::map<std::string, int> counts;
  for (const MachineSummary& machine : machines) ++counts[machine.overall];
  std::string page = head("Veltrane compatibility of the fleet");
  page += filterLinks();
  page += "<p>" + std::to_string(machines.size()) +
          (machines.size() == 1 ? " machine" : " machines") +
          (filter.query.empty() ? "" : " (" + htmlEscaped(filter.query.substr(1)) + ")") + ": ";
  for (const char* word : kStatusWords) {
    page += std::to_string(counts[word]) + " " +
            htmlEscaped(verdictText(*verdictOfStatusWord(word))) +
            (std::string(word) == "no" ? "" : ", ");
  }
  page += ". Export: <a href=\"/machines.csv" + htmlEscaped(filter.query) +
          "\">CSV</a> <a href=\"/machines.json" + htmlEscaped(filter.query) + "\">JSON</a></p>\n";
  page +=
      "<table><tr><th>Host name</th><th>Serial</th><th>UUID</th><th>Account</th>"
      "<th>Received</th><th>Overall</th>";
  for (const char* category : kCategoryTags) page += "<th>" + std::string(category) + "</th>";
  page += "<th>Note</th></tr>\n";
  for (const MachineSummary& machine : machines) {
    page += "<tr><td><a href=\"/machines/" + htmlEscaped(machine.id) + "\">" +
            htmlEscaped(machine.hostName.empty() ? "(no host name)" : machine.hostName) +
            "</a></td>" + cell(machine.serial) + cell(machine.uuid) + cell(machine.accountName) +
            cell(machine.receivedAt) + verdictCell(machine.overall);
    for (const std::string& category : machine.categories) page += verdictCell(category);
    page += cell(machine.overallNote) + "</tr>\n";
  }
  return page + "</table>\n</body></html>\n";
}

std::string machinePage(const MachineSummary& machine, const std::string& latestAnswer,
                        const std::vector<std::string>& senderAddresses,
                        const std::vector<ReportSummary>& reports) {
  std::string senders;
  for (const std::string& address : senderAddresses) {
    senders += (senders.empty() ? "" : ", ") + address;
  }
  std::string page = head("Machine " + (machine.hostName.empty() ? machine.id : machine.hostName));
  page += "<nav><a href=\"/\">Fleet</a></nav>\n<table>";
  for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{
           {"Host name", machine.hostName},
           {"Serial", machine.serial},
           {"UUID", machine.uuid},
           {"MAC addresses", machine.macAddresses},
           {"Account", machine.accountId + " " + machine.accountName},
           {"Latest report", machine.receivedAt},
           {"Sent from", senders},
           {"Judged by", machine.rulesName + " " + machine.rulesVersion}}) {
    page += "<tr><th>" + std::string(name) + "</th>" + cell(value) + "</tr>";
  }
  page += "<tr><th>Overall</th>" + verdictCell(machine.overall) + "</tr></table>\n";
  page += "<p>" + htmlEscaped(machine.overallNote) + "</p>\n<h2>The latest answer</h2>\n";
  page += "<table><tr><th>Category</th><th>Device</th><th>Verdict</th><th>Note</th></tr>\n";
  ptree answer;
  try {
    std::istringstream in(latestAnswer);
    boost::property_tree::read_xml(in, answer);
  } catch (const boost::property_tree::xml_parser_error&) {
    answer.clear();
  }
  for (const char* tag : kCategoryTags) {
    const auto category =
        answer.get_child_optional(ptree::path_type(std::string("TavloReadyReport/") + tag, '/'));
    if (!category) continue;
    page += "<tr><th>" + htmlEscaped(category->get<std::string>("DisplayName", tag)) +
            "</th><td></td>" +
            verdictCell(category->get<std::string>("TavloCompatibility.<xmlattr>.status", "")) +
            "<td></td></tr>\n";
    for (const auto& [subName, sub] : *category) {
      for (const auto& [deviceName, device] : sub) {
        if (deviceName != "Device") continue;
        std::string description = device.get<std::string>("Description", "");
        if (description.empty()) description = device.get<std::string>("Caption", "");
        page += "<tr><td>" + htmlEscaped(sub.get<std::string>("DisplayName", subName)) + "</td>" +
                cell(description) +
                verdictCell(device.get<std::string>("TavloCompatibility.<xmlattr>.status", "")) +
                cell(device.get<std::string>("Note", "")) + "</tr>\n";
      }
    }
  }
  page +=
      "</table>\n<h2>Reports</h2>\n<table><tr><th>Received</th><th>From</th><th>Overall</th>"
      "<th>Rules version</th></tr>\n";
  for (const ReportSummary& report : reports) {
    page += "<tr>" + cell(report.receivedAt) + cell(report.remoteAddress) +
            verdictCell(report.overall) + cell(report.rulesVersion) + "</tr>\n";
  }
  return page + "</table>\n</body></html>\n";
}
