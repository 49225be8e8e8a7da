#include "service/report_screening.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "service/request_refused.h"
#include "tests/support/hostile_xml.h"

namespace {

std::string elements(std::size_t count) {
  std::string text;
  for (std::size_t element = 0; element < count; ++element) text += "<a/>";
  return text;
}

TEST(ReportScreening, RefusesWhatNoReportHoldsAndPassesTheRest) {
  const int deepest = static_cast<int>(kDeepestReportNesting);
  struct Case {
    const char* name;
    std::string part;
    unsigned status;  // 0: passed
    const char* reason;
  };
  const Case cases[] = {
      {"nested as deep as allowed", nestedElements(deepest), 0, ""},
      {"one level deeper", "\n" + nestedElements(deepest + 1), 400,
       "the report nests its elements deeper than 1002 levels (line 2)"},
      {"as many elements as allowed", "<Report>" + elements(kMostReportElements - 1) + "</Report>",
       0, ""},
      {"one element more", "<Report>" + elements(kMostReportElements) + "</Report>", 413,
       "the report holds more than 100000 elements (line 1)"},
      {"references in comments, CDATA and instructions are text",
       "<Report><!-- &#0; --><![CDATA[&#1;]]><?pi &#0;?></Report>", 0, ""},
      {"reference in an attribute value", "<Report id='&#x1;'/>", 400,
       "the report holds the reference &#x1; to a character XML does not allow (line 1)"},
      {"decimal reference the reader reads with hexadecimal digits", "<Report>&#1f;</Report>", 400,
       "the report holds the reference &#1f; to a character XML does not allow (line 1)"},
      {"tab, line feed and carriage return", "<Report>&#9;&#10;&#xD;\t\r\n</Report>", 0, ""},
      {"last characters", "<Report>&#xFFFD;&#x10FFFF;\xF4\x8F\xBF\xBF</Report>", 0, ""},
      {"U+FFFE as itself", "<Report>\xEF\xBF\xBE</Report>", 400,
       "the report holds the character U+FFFE, which XML does not allow (line 1)"},
      {"undeclared bytes that are no UTF-8 are Windows-1252", "<Report>\xE9\x80</Report>", 0, ""},
      {"UTF-8 byte-order mark before bytes that are no UTF-8", "\xEF\xBB\xBF<Report>\xE9</Report>",
       0, ""},
      {"UTF-16 too deep, seen once converted",
       std::string("\xFF\xFE", 2) +
           [&] {
             std::string wide;
             for (char ch : nestedElements(deepest + 1)) wide += std::string{ch, '\0'};
             return wide;
           }(),
       400, "the report nests its elements deeper than 1002 levels (line 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      screenedReportText(c.part);
      EXPECT_EQ(c.status, 0u) << "passed";
    } catch (const RequestRefused& refused) {
      EXPECT_EQ(refused.status(), c.status);
      EXPECT_EQ(std::string(refused.what()), c.reason);
    }
  }
}

TEST(ReportScreening, GivesTheTextAsUtf8) {
  EXPECT_EQ(screenedReportText("<?xml version=\"1.0\" encoding=\"Windows-1252\"?><R>\xE9</R>"),
            "<?xml version=\"1.0\" encoding=\"Windows-1252\"?><R>\xC3\xA9</R>");
}

}  // namespace
