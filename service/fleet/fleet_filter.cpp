#include "service/fleet/fleet_filter.h"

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

}  // namespace

std::optional<FleetFilter> parseFleetFilter(const std::string& target, std::string& error) {
  const auto question = target.find('?');
  std::optional<std::string> verdict;
  std::optional<std::string> category;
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
      if (name == "verdict") {
        if (kVerdicts.count(value) == 0) {
          error = "verdict is yes, next, unknown or no, not \"" + printableInLog(value) + "\"";
          return std::nullopt;
        }
        verdict = value;
      } else if (name == "category") {
        if (kCategories.count(value) == 0) {
          error = "category is CPU, Memory, Display, Network or Other, not \"" +
                  printableInLog(value) + "\"";
          return std::nullopt;
        }
        category = value;
      }
    }
  }
  FleetFilter filter;
  filter.column = category ? kCategories.at(*category) : "overall";
  if (verdict) {
    filter.equals = kVerdicts.at(*verdict);
  } else if (!category) {
    filter.column.clear();
  }
  if (verdict) filter.query = "verdict=" + *filter.equals;
  if (category) filter.query += (filter.query.empty() ? "" : "&") + ("category=" + *category);
  if (!filter.query.empty()) filter.query = "?" + filter.query;
  return filter;
}
