#include "service/fleet/text_escaping.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(TextEscaping, EachFormKeepsReportTextInert) {
  const struct {
    const char* name;
    std::string text;
    std::string html;
    std::string csv;
    std::string json;
  } cases[] = {
      {"plain", "OFFICE-PC", "OFFICE-PC", "OFFICE-PC", "\"OFFICE-PC\""},
      {"markup", "<b a='1'>&\"", "&lt;b a=&#39;1&#39;&gt;&amp;&quot;", "\"<b a='1'>&\"\"\"",
       "\"\\u003cb a='1'\\u003e\\u0026\\\"\""},
      {"comma and line end", "a,b\nc", "a,b\nc", "\"a,b\nc\"", "\"a,b\\nc\""},
      {"formula", "=1+2", "=1+2", "'=1+2", "\"=1+2\""},
      {"at sign first", "@SUM(A1)", "@SUM(A1)", "'@SUM(A1)", "\"@SUM(A1)\""},
      {"minus first, with comma", "-1,2", "-1,2", "\"'-1,2\"", "\"-1,2\""},
      // Where spreadsheets split on semicolons or tabs, the formula after one stays inside.
      {"semicolon", "PC;=1+1;x", "PC;=1+1;x", "\"PC;=1+1;x\"", "\"PC;=1+1;x\""},
      {"tab", "PC\t=1+1", "PC\t=1+1", "\"PC\t=1+1\"", "\"PC\\t=1+1\""},
      {"formula with semicolon", "=1;2", "=1;2", "\"'=1;2\"", "\"=1;2\""},
      {"control and backslash", std::string("a\x01\\", 3), std::string("a\x01\\", 3),
       std::string("a\x01\\", 3), "\"a\\u0001\\\\\""},
      {"UTF-8 kept", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9",
       "\"\xC3\xA9t\xC3\xA9\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(htmlEscaped(c.text), c.html);
    EXPECT_EQ(csvField(c.text), c.csv);
    EXPECT_EQ(jsonString(c.text), c.json);
  }
}

}  // namespace
