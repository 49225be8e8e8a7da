#include "service/fleet/fleet_filter.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <map>

#include "service/log_text.h"

namespace {

// Verdicts by the status words the answers and exports use; "maybe" is the older spelling of
// "unknown", kept for links made before.
const std::map<std::string, std::string> kVerdicts = {
    {"yes", "yes"}, {"next", "next"}, {"maybe", "unknown"}, {"unknown", "unknown"}, {"no", "no"}};
const std::map<std::string, std::string> kCategories = {{"CPU", "cpu"},
                                                        {"Memory", "memory"},
                                                        {"Display", "display"},
                                                        {"Network", "network"},
                                                        {"Other", "other"}};
// Far beyond any fleet's last page, and small enough that the offset stays a plain number.
constexpr std::size_t kHighestPage = 1000000;
// A search or a note longer than any field it is looked for in is refused.
constexpr std::size_t kLongestText = 1024;

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecoded(const std::string& text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      decoded += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
               hexValue(text[i + 2]) >= 0) {
      decoded += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

bool isFlag(const std::string& value) { return value == "1" || value == "0" || value.empty(); }

}  // namespace

std::optional<FleetFilter> parseFleetFilter(const std::string& target, std::string& error) {
  const auto question = target.find('?');
  FleetFilter filter;
  if (question != std::string::npos) {
    const std::string query = target.substr(question + 1);
    std::size_t start = 0;
    while (start <= query.size()) {
      const auto end = std::min(query.find('&', start), query.size());
      const std::string pair = query.substr(start, end - start);
      start = end + 1;
      if (pair.empty()) continue;
      const auto equals = pair.find('=');
      const std::string name = percentDecoded(pair.substr(0, equals));
      const std::string value =
          equals == std::string::npos ? "" : percentDecoded(pair.substr(equals + 1));
      const auto refuse = [&](const std::string& allowed) {
        error = name + " is " + allowed + ", not \"" + printableInLog(value) + "\"";
        return std::nullopt;
      };
      if (name == "verdict") {
        if (kVerdicts.count(value) == 0) return refuse("yes, next, unknown or no");
        filter.verdict = kVerdicts.at(value);
      } else if (name == "category") {
        if (kCategories.count(value) == 0) return refuse("CPU, Memory, Display, Network or Other");
        filter.category = value;
      } else if (name == "note" || name == "q") {
        if (value.size() > kLongestText)
          return refuse("at most " + std::to_string(kLongestText) + " bytes long");
        (name == "note" ? filter.note : filter.search) = value;
      } else if (name == "stale" || name == "retired") {
        if (!isFlag(value)) return refuse("1 or 0");
        (name == "stale" ? filter.stale : filter.retired) = value == "1";
      } else if (name == "sort") {
        if (std::find(std::begin(kSortKeys), std::end(kSortKeys), value) == std::end(kSortKeys)) {
          return refuse(
              "host, serial, uuid, account, received, overall, cpu, memory, display, network or "
              "other");
        }
        filter.sort = value;
      } else if (name == "order") {
        if (value != "asc" && value != "desc") return refuse("asc or desc");
        filter.descending = value == "desc";
      } else if (name == "page") {
        std::size_t page = 0;
        const auto [end, failure] =
            std::from_chars(value.data(), value.data() + value.size(), page);
        if (value.empty() || failure != std::errc() || end != value.data() + value.size() ||
            page == 0 || page > kHighestPage) {
          return refuse("a page number from 1");
        }
        filter.page = page;
      }
    }
  }
  if (!filter.note.empty() && !filter.category) {
    error = "note is looked for in a category: name one with category";
    return std::nullopt;
  }
  filter.column = filter.category ? kCategories.at(*filter.category) : "overall";
  if (filter.verdict) {
    filter.equals = filter.verdict;
  } else if (!filter.category) {
    filter.column.clear();
  }
  filter.query = queryOf(filter, false);
  return filter;
}

std::string queryOf(const FleetFilter& filter, bool withPage) {
  std::string query;
  const auto add = [&](const std::string& name, const std::string& value) {
    query += (query.empty() ? "?" : "&") + name + "=" + percentEncoded(value);
  };
  if (filter.verdict) add("verdict", *filter.verdict);
  if (filter.category) add("category", *filter.category);
  if (!filter.note.empty()) add("note", filter.note);
  if (!filter.search.empty()) add("q", filter.search);
  if (filter.stale) add("stale", "1");
  if (filter.retired) add("retired", "1");
  if (filter.sort != "host") add("sort", filter.sort);
  if (filter.descending) add("order", "desc");
  if (withPage && filter.page > 1) add("page", std::to_string(filter.page));
  return query;
}

std::string percentEncoded(const std::string& text) {
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      encoded += c;
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", byte);
      encoded += escape;
    }
  }
  return encoded;
}
