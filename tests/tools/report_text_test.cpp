#include "tools/compatibility_server/report_text.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(ReportAsUtf8, ConvertsByDeclaredEncoding) {
  const struct {
    const char* name;
    std::string document;
    std::string expected;
  } cases[] = {
      {"Windows-1252 letters and euro sign",
       "<?xml version=\"1.0\" encoding=\"Windows-1252\"?><a>caf\xE9 \x80</a>",
       "<?xml version=\"1.0\" encoding=\"Windows-1252\"?><a>caf\xC3\xA9 \xE2\x82\xAC</a>"},
      {"Windows-1252 unused code", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\x81",
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?>?"},
      {"ISO-8859-1 keeps the C1 range", "<?xml version='1.0' encoding='ISO-8859-1'?>\x80\xFF",
       "<?xml version='1.0' encoding='ISO-8859-1'?>\xC2\x80\xC3\xBF"},
      {"valid UTF-8 unchanged", "<?xml version=\"1.0\" encoding=\"utf-8\"?>caf\xC3\xA9",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>caf\xC3\xA9"},
      {"invalid UTF-8 bytes replaced", "no declaration \xE9 \xC3", "no declaration ? ?"},
      {"surrogate replaced", "\xED\xA0\x80.", "???."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reportAsUtf8(c.document), c.expected);
  }
}

}  // namespace
