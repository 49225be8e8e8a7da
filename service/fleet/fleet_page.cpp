#include "service/fleet/fleet_page.h"

#include <algorithm>

#include "service/fleet/page_layout.h"
#include "service/fleet/text_escaping.h"

namespace {

constexpr const char* kStatusWords[] = {"yes", "next", "unknown", "no"};

struct Column {
  const char* sortKey;
  const char* heading;
};
// Their widths are in the style sheet, under the sort key.
constexpr Column kColumns[] = {
    {"host", "Host name"},
    {"serial", "Serial"},
    {"uuid", "UUID"},
    {"account", "Account"},
    {"received", "Received (UTC)"},
    {"overall", "Overall"},
    {"cpu", "CPU"},
    {"memory", "Memory"},
    {"display", "Display"},
    {"network", "Network"},
    {"other", "Other"},
};

// A link to the fleet page with `filter`, on its first page unless told otherwise.
std::string link(const FleetFilter& filter, const std::string& text,
                 const std::string& attributes = "") {
  return "<a href=\"/" + htmlEscaped(queryOf(filter)) + "\"" + attributes + ">" + text + "</a>";
}

// `filter` with no verdict, category or note, on its first page.
FleetFilter unfiltered(FleetFilter filter) {
  filter.verdict.reset();
  filter.category.reset();
  filter.note.clear();
  filter.page = 1;
  return filter;
}

FleetFilter choosing(const FleetFilter& filter, const char* verdict, const char* category,
                     const std::string& note = "") {
  FleetFilter chosen = unfiltered(filter);
  if (verdict) chosen.verdict = verdict;
  if (category) chosen.category = category;
  chosen.note = note;
  return chosen;
}

std::string countLink(const FleetFilter& filter, std::size_t count) {
  if (count == 0) return "0";
  return link(filter, withThousands(count));
}

std::string verdictCounts(const FleetSummary& summary, const FleetFilter& filter,
                          unsigned staleAfterDays) {
  std::size_t all = 0;
  for (const std::size_t count : summary.verdicts) all += count;
  const bool noChoice = !filter.verdict && !filter.category;
  std::string counts =
      "<div class=\"counts\">" + link(unfiltered(filter), "All<b>" + withThousands(all) + "</b>",
                                      noChoice ? " class=\"chosen\"" : "");
  for (std::size_t i = 0; i < summary.verdicts.size(); ++i) {
    const std::string word = kStatusWords[i];
    const bool chosen = !filter.category && filter.verdict == word;
    counts += link(
        choosing(filter, kStatusWords[i], nullptr),
        htmlEscaped(verdictWording(word)) + "<b>" + withThousands(summary.verdicts[i]) + "</b>",
        " class=\"" + word + (chosen ? " chosen" : "") + "\"");
  }
  FleetFilter stale = unfiltered(filter);
  stale.stale = true;
  counts += link(stale,
                 "Not seen for " + std::to_string(staleAfterDays) + " days<b>" +
                     withThousands(summary.stale) + "</b>",
                 filter.stale ? " class=\"chosen\"" : "");
  FleetFilter retired = unfiltered(filter);
  retired.retired = true;
  counts += link(retired, "Retired<b>" + withThousands(summary.retired) + "</b>",
                 filter.retired ? " class=\"chosen\"" : "");
  return counts + "</div>\n";
}

std::string categoryBlocks(const FleetSummary& summary, const FleetFilter& filter) {
  std::string table =
      "<table class=\"blocks\"><tr><th>Category</th><th>Not compatible</th>"
      "<th>Undetermined</th><th>Most frequent deciding notes</th></tr>\n";
  for (std::size_t i = 0; i < kCategoryTags.size(); ++i) {
    const char* tag = kCategoryTags[i];
    const CategoryBlocks& blocks = summary.categories[i];
    table += "<tr><th>" + std::string(tag) + "</th><td class=\"n\">" +
             countLink(choosing(filter, "no", tag), blocks.notCompatible) +
             "</td><td class=\"n\">" +
             countLink(choosing(filter, "unknown", tag), blocks.undetermined) + "</td><td>";
    std::string notes;
    for (const NoteCount& note : blocks.notes) {
      // "Hardware virtualisation is required: 412", its full stop dropped before the count.
      const std::string shown =
          note.note.ends_with('.') ? note.note.substr(0, note.note.size() - 1) : note.note;
      notes += (notes.empty() ? "" : "; ") + htmlEscaped(shown) + ": " +
               countLink(choosing(filter, nullptr, tag, note.note), note.machines);
    }
    table += notes + "</td></tr>\n";
  }
  return table + "</table>\n";
}

// What the list is narrowed to, in words, with a way back to every machine.
std::string choiceInWords(const FleetFilter& filter) {
  std::string words;
  if (filter.verdict) words += verdictWording(*filter.verdict);
  if (filter.category) {
    words += (words.empty() ? std::string("Anything but compatible") : std::string()) + " in " +
             *filter.category;
  }
  if (!filter.note.empty()) words += ", decided by \"" + filter.note + "\"";
  if (!filter.search.empty())
    words += (words.empty() ? "" : ", ") + ("matching \"" + filter.search + "\"");
  if (filter.stale) words += (words.empty() ? "" : ", ") + std::string("stale");
  if (filter.retired) words += (words.empty() ? "" : ", ") + std::string("retired");
  return words;
}

std::string searchForm(const FleetFilter& filter) {
  // The other choices go along, so that a search narrows the list as it stands.
  std::string form =
      "<form method=\"get\" action=\"/\" role=\"search\"><input type=\"search\" name=\"q\" "
      "id=\"search\" placeholder=\"Host, serial, UUID, account or MAC\" value=\"" +
      htmlEscaped(filter.search) + "\">";
  const auto hidden = [&](const char* name, const std::string& value) {
    form += "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" +
            htmlEscaped(value) + "\">";
  };
  if (filter.verdict) hidden("verdict", *filter.verdict);
  if (filter.category) hidden("category", *filter.category);
  if (!filter.note.empty()) hidden("note", filter.note);
  if (filter.stale) hidden("stale", "1");
  if (filter.retired) hidden("retired", "1");
  if (filter.sort != "host") hidden("sort", filter.sort);
  if (filter.descending) hidden("order", "desc");
  return form + "<button type=\"submit\">Search</button></form>";
}

std::string paging(const MachinePage& machines, const FleetFilter& filter) {
  const std::size_t pages =
      std::max<std::size_t>(1, (machines.total + kMachinesPerPage - 1) / kMachinesPerPage);
  const std::size_t first = machines.total == 0 ? 0 : (machines.page - 1) * kMachinesPerPage + 1;
  const std::size_t last = std::min(machines.total, machines.page * kMachinesPerPage);
  std::string nav = "<nav class=\"paging\"><span>machines " + withThousands(first) + "-" +
                    withThousands(last) + " of " + withThousands(machines.total) + "</span>";
  const auto to = [&](std::size_t page, const char* text, const char* rel) {
    if (page == machines.page || page < 1 || page > pages) {
      nav += std::string("<span>") + text + "</span>";
      return;
    }
    FleetFilter other = filter;
    other.page = page;
    nav += link(other, text, std::string(" rel=\"") + rel + "\"");
  };
  to(1, "first", "first");
  to(machines.page - 1, "previous", "prev");
  to(machines.page + 1, "next", "next");
  to(pages, "last", "last");
  return nav + "</nav>";
}

std::string tableHead(const FleetFilter& filter) {
  std::string head = "<table class=\"fleet\"><colgroup>";
  for (const Column& column : kColumns) {
    head += "<col class=\"" + std::string(column.sortKey) + "\">";
  }
  head += "</colgroup><tr>";
  for (const Column& column : kColumns) {
    // A click sorts by the column, and a second click the other way round.
    FleetFilter sorted = filter;
    sorted.page = 1;
    const bool current = filter.sort == column.sortKey;
    sorted.sort = column.sortKey;
    sorted.descending = current && !filter.descending;
    const std::string arrow = current ? (filter.descending ? " &#9660;" : " &#9650;") : "";
    head += std::string(current ? "<th class=\"sorted\">" : "<th>") +
            link(sorted, std::string(column.heading) + arrow) + "</th>";
  }
  return head + "</tr>\n";
}

std::string row(const MachineSummary& machine, const FleetFilter& filter) {
  std::string tags;
  if (machine.retired) tags += "<span class=\"tag\">retired</span>";
  if (machine.receivedAt < filter.staleBefore) tags += "<span class=\"tag\">stale</span>";
  std::string html = "<tr><td><a href=\"/machines/" + htmlEscaped(machine.id) + "\">" +
                     htmlEscaped(machine.hostName.empty() ? "(no host name)" : machine.hostName) +
                     "</a>" + tags + "</td>" + cell(machine.serial) + "<td class=\"id\" title=\"" +
                     htmlEscaped(machine.uuid) + "\">" + htmlEscaped(machine.uuid) + "</td>" +
                     "<td title=\"" + htmlEscaped(machine.accountId) + "\">" +
                     htmlEscaped(machine.accountName) + "</td>" +
                     cell(shortTime(machine.receivedAt)) + verdictCell(machine.overall);
  for (const std::string& category : machine.categories) html += verdictCell(category);
  return html + "</tr>\n";
}

}  // namespace

std::string fleetPage(const MachinePage& machines, const FleetSummary& summary,
                      const FleetFilter& filter, unsigned staleAfterDays) {
  std::string page = pageHead("Veltrane compatibility of the fleet");
  page += verdictCounts(summary, filter, staleAfterDays);
  page += categoryBlocks(summary, filter);
  const std::string words = choiceInWords(filter);
  page += "<div class=\"tools\">" + searchForm(filter) + paging(machines, filter);
  if (!words.empty()) {
    page += "<span>" + htmlEscaped(words) + " " + link(FleetFilter{}, "(show all)") + "</span>";
  }
  page += "<span>Export: <a href=\"/machines.csv" + htmlEscaped(filter.query) +
          "\">CSV</a> <a href=\"/machines.json" + htmlEscaped(filter.query) +
          "\">JSON</a></span></div>\n";
  page += tableHead(filter);
  for (const MachineSummary& machine : machines.machines) page += row(machine, filter);
  page += "</table>\n<div class=\"tools\">" + paging(machines, filter) + "</div>\n";
  return page + pageEnd();
}
