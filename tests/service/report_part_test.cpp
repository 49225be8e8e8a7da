#include "service/report_part.h"

#include <string>

#include <gtest/gtest.h>

#include "service/request_refused.h"

namespace {

const std::string kContentType = "multipart/form-data; boundary=ZZ-------XX";
const std::string kPartHeader =
    "--ZZ-------XX\r\n"
    "Content-Disposition: form-data; name=\"results\"; filename=\"results.xml\"\r\n"
    "Content-Type: text/xml\r\n\r\n";
const std::string kClosing = "\r\n--ZZ-------XX--\r\n";

TEST(ExtractReportPart, ReturnsThePartContent) {
  const struct {
    const char* name;
    std::string contentType;
    std::string body;
    std::string content;
  } cases[] = {
      {"report lines", kContentType, kPartHeader + "<Report/>\n\n" + kClosing, "<Report/>\n\n"},
      {"empty part", kContentType, kPartHeader + kClosing, ""},
      {"quoted boundary", "multipart/form-data; boundary=\"ZZ-------XX\"",
       kPartHeader + "x" + kClosing, "x"},
      {"upper-case header names", kContentType,
       "--ZZ-------XX\r\nCONTENT-DISPOSITION: form-data; name=\"results\"\r\n\r\nx" + kClosing,
       "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(extractReportPart(c.contentType, c.body), c.content);
  }
}

TEST(ExtractReportPart, RefusesBrokenFraming) {
  const struct {
    const char* name;
    std::string contentType;
    std::string body;
    const char* reason;
  } cases[] = {
      {"not multipart", "text/xml", kPartHeader + kClosing,
       "Content-Type is not multipart/form-data"},
      {"no boundary", "multipart/form-data", kPartHeader + kClosing,
       "Content-Type names no boundary"},
      {"preamble", kContentType, "hello\r\n" + kPartHeader + kClosing,
       "the body does not open with the boundary"},
      {"other boundary", "multipart/form-data; boundary=YY", kPartHeader + kClosing,
       "the body does not open with the boundary"},
      {"no closing boundary", kContentType, kPartHeader + "x\r\n",
       "the body does not end with the closing boundary"},
      {"epilogue", kContentType, kPartHeader + "x" + kClosing + "tail",
       "the body does not end with the closing boundary"},
      {"part header without empty line", kContentType,
       "--ZZ-------XX\r\nContent-Disposition: form-data; name=\"results\"" + kClosing,
       "the part header does not end with an empty line"},
      {"other field", kContentType,
       "--ZZ-------XX\r\nContent-Disposition: form-data; name=\"report\"\r\n\r\nx" + kClosing,
       "the part is not the form field \"results\""},
      {"two parts", kContentType, kPartHeader + "x\r\n" + kPartHeader + "y" + kClosing,
       "the body holds more than one part"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      extractReportPart(c.contentType, c.body);
      ADD_FAILURE() << "accepted";
    } catch (const RequestRefused& refused) {
      EXPECT_EQ(refused.status(), 400u);
      EXPECT_STREQ(refused.what(), c.reason);
    }
  }
}

}  // namespace
