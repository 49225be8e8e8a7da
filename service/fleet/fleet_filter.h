#pragma once

#include <optional>
#include <string>

// Which machines a page or an export lists, from its query (?verdict=...&category=...): with a
// verdict, those whose verdict (in the category, else overall) is that one; with a category
// alone, those whose verdict in it is anything but yes.
struct FleetFilter {
  std::string column;  // verdict column (overall, cpu, memory ...); empty: every machine
  std::optional<std::string> equals;  // status word; nullopt: anything but "yes"
  std::string query;                  // the query again, for links: "?verdict=no" or ""
};

// The filter of the query part of `target` (what follows "?"); nullopt with `error` set when a
// value is none of those allowed.
std::optional<FleetFilter> parseFleetFilter(const std::string& target, std::string& error);
