// How the service takes the framing of a request: the checker's request byte for byte, chunked
// bodies, and the heads it answers with a status instead of guessing where the body ends.
#include <string>

#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem/fstream.hpp>

#include <gtest/gtest.h>

#include "assessment/submission_request.h"
#include "service/store/database_url.h"
#include "service/store/report_store.h"
#include "tests/support/http_exchange.h"
#include "tests/support/running_compatibility_server.h"
#include "tests/support/temporary_directory.h"

namespace {

// The checker's request, split where its head ends.
struct CheckerRequest {
  std::string head;  // up to the Content-Length line, which is left out, and without the blank line
  std::string length;
  std::string body;
};

CheckerRequest checkerRequest() {
  boost::filesystem::ifstream in(std::string(RVB_TEST_DATA) + "/reports/desktop.xml",
                                 std::ios::binary);
  const std::string whole = submissionRequestFor(
      std::string(std::istreambuf_iterator<char>(in), {}), "127.0.0.1", "/qdppost.php");
  const auto headEnd = whole.find("\r\n\r\n") + 2;
  const auto lengthLine = whole.find("Content-Length: ");
  const auto lengthEnd = whole.find("\r\n", lengthLine);
  return {whole.substr(0, lengthLine), whole.substr(lengthLine + 16, lengthEnd - lengthLine - 16),
          whole.substr(headEnd + 2)};
}

// `body` as one chunk and the last chunk.
std::string chunked(const std::string& body) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx", body.size());
  return std::string(size) + "\r\n" + body + "\r\n0\r\n\r\n";
}

std::string inHttp11(std::string head) {
  return boost::algorithm::replace_first_copy(head, " HTTP/1.0\r\n", " HTTP/1.1\r\n");
}

class RequestFramingTest : public ::testing::Test {
 protected:
  std::size_t reportsKept() {
    const auto rows = openDatabase(url_)->query("SELECT COUNT(*) FROM reports", {});
    return std::stoul(*rows.at(0).at(0));
  }

  TemporaryDirectory folder_;
  std::string url_ = "sqlite:" + (folder_.path() / "reports.sqlite").string();
  ReportStore store_{url_};
};

TEST_F(RequestFramingTest, EachFramingIsTakenOrAnsweredWithItsStatusAndNothingFramedTwiceIsKept) {
  const CheckerRequest checker = checkerRequest();
  const std::string length = "Content-Length: " + checker.length + "\r\n";
  const std::string head = checker.head + length;
  const std::string body = checker.body;
  const std::string head11 = inHttp11(checker.head);
  struct Case {
    const char* name;
    std::string request;
    unsigned status;
  } cases[] = {
      {"the checker's request", head + "\r\n" + body, 200},
      {"the same Content-Length twice", head + length + "\r\n" + body, 200},
      {"chunked in HTTP/1.1", head11 + "Transfer-Encoding: chunked\r\n\r\n" + chunked(body), 200},
      {"Chunked in capitals", head11 + "Transfer-Encoding: CHUNKED\r\n\r\n" + chunked(body), 200},
      {"two different Content-Lengths",
       head + "Content-Length: " + std::to_string(body.size() - 10) + "\r\n\r\n" + body, 400},
      {"a list of two Content-Lengths",
       checker.head + "Content-Length: " + checker.length + ", 7\r\n\r\n" + body, 400},
      {"Content-Length, then chunked",
       inHttp11(head) + "Transfer-Encoding: chunked\r\n\r\n" + chunked(body), 400},
      {"chunked, then Content-Length",
       head11 + "Transfer-Encoding: chunked\r\n" + length + "\r\n" + chunked(body), 400},
      {"chunked, identity, then Content-Length",
       head11 + "Transfer-Encoding: chunked, identity\r\n" + length + "\r\n" + body, 400},
      {"xchunked, then Content-Length",
       head11 + "Transfer-Encoding: xchunked\r\n" + length + "\r\n" + body, 400},
      {"gzip, chunked, then Content-Length",
       head11 + "Transfer-Encoding: gzip, chunked\r\n" + length + "\r\n" + body, 400},
      {"Content-Length, then gzip", inHttp11(head) + "Transfer-Encoding: gzip\r\n\r\n" + body, 400},
      {"chunked in HTTP/1.0", checker.head + "Transfer-Encoding: chunked\r\n\r\n" + chunked(body),
       400},
      {"chunked, identity", head11 + "Transfer-Encoding: chunked, identity\r\n\r\n" + body, 400},
      {"xchunked", head11 + "Transfer-Encoding: xchunked\r\n\r\n" + body, 400},
      {"chunked twice",
       head11 + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n" + body, 400},
      {"chunked, chunked", head11 + "Transfer-Encoding: chunked, chunked\r\n\r\n" + body, 400},
      {"gzip, chunked", head11 + "Transfer-Encoding: gzip, chunked\r\n\r\n" + chunked(body), 501},
      {"gzip on a line of its own",
       head11 + "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(body),
       501},
      {"a chunk size that is no number",
       head11 + "Transfer-Encoding: chunked\r\n\r\nzz\r\n" + body + "\r\n0\r\n\r\n", 400},
      {"no version", boost::algorithm::replace_first_copy(head, " HTTP/1.0", "") + "\r\n" + body,
       400},
      {"a version that is no number",
       boost::algorithm::replace_first_copy(head, "HTTP/1.0", "HTTP/one") + "\r\n" + body, 400},
      {"two spaces before the target",
       boost::algorithm::replace_first_copy(head, "POST ", "POST  ") + "\r\n" + body, 400},
      {"a control byte in the method",
       boost::algorithm::replace_first_copy(head, "POST", "PO\x01T") + "\r\n" + body, 400},
      {"a header line without a colon", head + "Oops\r\n\r\n" + body, 400},
      {"line ends without CR", boost::algorithm::replace_all_copy(head, "\r\n", "\n") + "\n" + body,
       400},
      {"HTTP/2.0",
       boost::algorithm::replace_first_copy(head, "HTTP/1.0", "HTTP/2.0") + "\r\n" + body, 400},
      {"a head over 8 KiB", head + "X-Padding: " + std::string(9000, 'x') + "\r\n\r\n" + body, 431},
  };
  RunningCompatibilityServer server([&] {
    ServiceOptions options;
    options.store = &store_;
    return options;
  }());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t keptBefore = reportsKept();
    const HttpAnswer answer = exchangeHttp(server.port(), c.request);
    EXPECT_EQ(answer.status, c.status) << answer.body;
    EXPECT_EQ(reportsKept(), keptBefore + (c.status == 200 ? 1 : 0));
  }
}

}  // namespace
