#include "service/fleet/machine_pages.h"

#include <sstream>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "service/fleet/page_layout.h"
#include "service/fleet/text_escaping.h"

namespace {

using boost::property_tree::ptree;

std::string nameOf(const MachineSummary& machine) {
  return machine.hostName.empty() ? "machine " + machine.id : machine.hostName;
}

std::string answerRows(const std::string& answer) {
  std::string rows;
  ptree tree;
  try {
    std::istringstream in(answer);
    boost::property_tree::read_xml(in, tree);
  } catch (const boost::property_tree::xml_parser_error&) {
    tree.clear();
  }
  for (const char* tag : kCategoryTags) {
    const auto category =
        tree.get_child_optional(ptree::path_type(std::string("TavloReadyReport/") + tag, '/'));
    if (!category) continue;
    rows += "<tr><th>" + htmlEscaped(category->get<std::string>("DisplayName", tag)) +
            "</th><td></td>" +
            verdictCell(category->get<std::string>("TavloCompatibility.<xmlattr>.status", "")) +
            "<td></td></tr>\n";
    for (const auto& [subName, sub] : *category) {
      for (const auto& [deviceName, device] : sub) {
        if (deviceName != "Device") continue;
        std::string description = device.get<std::string>("Description", "");
        if (description.empty()) description = device.get<std::string>("Caption", "");
        rows += "<tr><td>" + htmlEscaped(sub.get<std::string>("DisplayName", subName)) + "</td>" +
                cell(description) +
                verdictCell(device.get<std::string>("TavloCompatibility.<xmlattr>.status", "")) +
                cell(device.get<std::string>("Note", "")) + "</tr>\n";
      }
    }
  }
  return rows;
}

std::string reportsTable(const MachineSummary& machine, const std::vector<ReportSummary>& reports) {
  std::string table =
      "<table class=\"reports\"><tr><th>Received (UTC)</th><th>From</th><th>Rules</th>"
      "<th>Overall</th><th>As sent</th></tr>\n";
  for (const ReportSummary& report : reports) {
    const std::string base = "/reports/" + htmlEscaped(report.id);
    table += "<tr>" + cell(report.receivedAt) + cell(report.remoteAddress) +
             cell(report.rulesName + " " + report.rulesVersion) + verdictCell(report.overall) +
             "<td><a href=\"" + base + "/answer.xml\">answer</a> <a href=\"" + base +
             "/report.xml\">report</a></td></tr>\n";
  }
  table += "</table>\n";
  if (reports.size() < 2) return table;
  // Without a script: a form whose two lists name the reports; the latest and the one before it
  // are chosen to start with.
  std::string form = "<form class=\"compare\" method=\"get\" action=\"/machines/" +
                     htmlEscaped(machine.id) + "/compare\">Compare ";
  for (const auto& [name, chosen] :
       std::vector<std::pair<const char*, std::size_t>>{{"a", 1}, {"b", 0}}) {
    form += std::string("<select name=\"") + name + "\">";
    for (std::size_t i = 0; i < reports.size(); ++i) {
      form += "<option value=\"" + htmlEscaped(reports[i].id) + "\"" +
              (i == chosen ? " selected" : "") + ">" + htmlEscaped(reports[i].receivedAt) + " (" +
              htmlEscaped(verdictWording(reports[i].overall)) + ")</option>";
    }
    form += std::string("</select>") + (name == std::string("a") ? " with " : "");
  }
  return table + form + " <button type=\"submit\">Compare</button></form>\n";
}

std::string notesIn(const std::vector<DecidingNote>& notes, const std::string& category) {
  std::string text;
  for (const DecidingNote& note : notes) {
    if (note.category == category) text += (text.empty() ? "" : " ") + note.note;
  }
  return text;
}

}  // namespace

std::string machinePage(const MachineSummary& machine, const std::string& latestAnswer,
                        const std::vector<std::string>& senderAddresses,
                        const std::vector<ReportSummary>& reports, const std::string& staleBefore) {
  std::string senders;
  for (const std::string& address : senderAddresses) {
    senders += (senders.empty() ? "" : ", ") + address;
  }
  std::string page = pageHead("Machine " + nameOf(machine));
  std::string state;
  if (machine.retired) state += "Retired: hidden from the fleet's lists and exports. ";
  if (machine.receivedAt < staleBefore) state += "Stale: no report for a long time.";
  if (!state.empty()) page += "<p>" + htmlEscaped(state) + "</p>\n";
  page += "<table class=\"identity\">";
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
  page += "<p>" + htmlEscaped(machine.overallNote) + "</p>\n";
  const std::string base = "/machines/" + htmlEscaped(machine.id);
  page += "<div class=\"actions\">";
  if (!machine.retired) page += "<a href=\"" + base + "/retire\">Retire&#8230;</a>";
  page += "<a class=\"danger\" href=\"" + base + "/delete\">Delete&#8230;</a></div>\n";
  page += "<h2>The latest answer</h2>\n";
  page += "<table><tr><th>Category</th><th>Device</th><th>Verdict</th><th>Note</th></tr>\n";
  page += answerRows(latestAnswer);
  page += "</table>\n<h2>Reports</h2>\n" + reportsTable(machine, reports);
  return page + pageEnd();
}

std::string reportComparison(const MachineSummary& machine, const ReportSummary& older,
                             const std::vector<DecidingNote>& olderNotes,
                             const ReportSummary& newer,
                             const std::vector<DecidingNote>& newerNotes) {
  std::string page = pageHead("Machine " + nameOf(machine) + ": two reports");
  page += "<p><a href=\"/machines/" + htmlEscaped(machine.id) + "\">Back to the machine</a></p>\n";
  page += "<table><tr><th></th><th>" + htmlEscaped(older.receivedAt) + "</th><th>" +
          htmlEscaped(newer.receivedAt) + "</th><th></th></tr>\n";
  page += "<tr><th>From</th>" + cell(older.remoteAddress) + cell(newer.remoteAddress) +
          "<td></td></tr>\n";
  page += "<tr><th>Rules</th>" + cell(older.rulesName + " " + older.rulesVersion) +
          cell(newer.rulesName + " " + newer.rulesVersion) + "<td></td></tr>\n";
  const auto verdictRow = [&](const std::string& heading, const std::string& before,
                              const std::string& after, const std::string& notesBefore,
                              const std::string& notesAfter) {
    page += "<tr><th>" + htmlEscaped(heading) + "</th>" + verdictCell(before) + verdictCell(after) +
            cell(before == after ? "" : "changed") + "</tr>\n";
    if (!notesBefore.empty() || !notesAfter.empty()) {
      page += "<tr><td></td>" + cell(notesBefore) + cell(notesAfter) + "<td></td></tr>\n";
    }
  };
  verdictRow("Overall", older.overall, newer.overall, older.overallNote, newer.overallNote);
  for (std::size_t i = 0; i < kCategoryTags.size(); ++i) {
    verdictRow(kCategoryTags[i], older.categories[i], newer.categories[i],
               notesIn(olderNotes, kCategoryTags[i]), notesIn(newerNotes, kCategoryTags[i]));
  }
  return page + "</table>\n" + pageEnd();
}

std::string confirmationPage(const MachineSummary& machine, const std::string& action) {
  const bool retire = action == "retire";
  std::string page = pageHead((retire ? "Retire " : "Delete ") + nameOf(machine) + "?");
  page += "<div class=\"confirm\"><p>";
  page += retire ? "The machine leaves the fleet's lists and exports; its reports stay in the "
                   "store, and it comes back when it reports again."
                 : "The machine and its " + htmlEscaped(machine.reports) +
                       " reports are removed from the store. This cannot be undone.";
  const std::string base = "/machines/" + htmlEscaped(machine.id);
  page += "</p><form method=\"post\" action=\"" + base + "/" + action + "\">" +
          "<button type=\"submit\" id=\"confirm\"" + (retire ? "" : " class=\"danger\"") + ">" +
          (retire ? "Retire" : "Delete") + " " + htmlEscaped(nameOf(machine)) +
          "</button> <a href=\"" + base + "\">Cancel</a></form></div>\n";
  return page + pageEnd();
}
