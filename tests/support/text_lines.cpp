/*
 * Splits with getline, so a final line end adds no empty line: "a\r\nb\n" gives "a" and "b".
 */
#include "tests/support/text_lines.h"

#include <sstream>

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    result.push_back(line);
  }
  return result;
}
