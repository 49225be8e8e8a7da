#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Which machines a page or an export lists, and in which order, from its query
// (?verdict=...&category=...&note=...&q=...&stale=1&retired=1&sort=...&order=desc&page=N): with
// a verdict, those whose verdict (in the category, else overall) is that one; with a category
// alone, those whose verdict in it is anything but yes; with a note, those whose category was
// decided by it. Retired machines are left out unless asked for, and then listed alone. The search
// looks for its text, in any case, in the host name, serial, UUID, account and MAC addresses.
struct FleetFilter {
  std::string column;  // verdict column (overall, cpu, memory ...); empty: every machine
  std::optional<std::string> equals;    // status word; nullopt: anything but "yes"
  std::optional<std::string> verdict;   // as asked for, in the one word: "unknown", not "maybe"
  std::optional<std::string> category;  // as asked for: "CPU" ... "Other"
  std::string note;                     // a deciding note of the category; empty: any
  std::string search;                   // empty: no search
  bool stale = false;                   // only machines not seen since staleBefore
  bool retired = false;                 // the retired machines instead of the others
  std::string sort = "host";            // one of the sort keys below
  bool descending = false;
  std::size_t page = 1;
  // The query again without the page, for links: "?verdict=no" or "".
  std::string query;
  // The time (UTC, as stored) before which a machine's latest report makes it stale; set by the
  // service from its --stale-after, not from the query.
  std::string staleBefore;
};

// The sort keys in the order of the fleet page's columns.
inline constexpr const char* kSortKeys[] = {"host",     "serial",  "uuid", "account",
                                            "received", "overall", "cpu",  "memory",
                                            "display",  "network", "other"};

// The filter of the query part of `target` (what follows "?"); nullopt with `error` set when a
// value is none of those allowed.
std::optional<FleetFilter> parseFleetFilter(const std::string& target, std::string& error);

// The query ("?..." or "") that asks for what `filter` holds, with its page when above 1.
std::string queryOf(const FleetFilter& filter, bool withPage = true);

// `text` with every byte but letters, digits and - . _ ~ written as %HH, for a query value.
std::string percentEncoded(const std::string& text);
