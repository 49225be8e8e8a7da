/*
 * Feeds HttpAnswer server replies from a streambuf, with no connection involved. The calls follow
 * the order of a download: the status code first, then the rest of the headers along with body
 * bytes that came in the same read, then later body bytes. What a call leaves in the buffer is
 * checked as well, because the next call goes on from there.
 */
#include "assessment/http_answer.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace {

void put(boost::asio::streambuf& buffer, const std::string& bytes) {
  std::ostream(&buffer) << bytes;
}

struct StatusCase {
  const char* name;
  const char* received;
  std::uint32_t status;
  const char* left;  // what stays for the headers
};

// Words are split at white space, line ends included, so the code may even stand on the next line.
// A status of 0 means that no usable code was found; after an HTTP word the second word is
// consumed all the same, as with 99999999999, which does not fit 32 bits.
TEST(HttpAnswer, ReadsTheStatusCodeAfterAnHttpWord) {
  const StatusCase cases[] = {
      {"usual line", "HTTP/1.1 200 OK\r\nA: b\r\n", 200, " OK\r\nA: b\r\n"},
      {"any case, any version", "hTtP/9 404 Not Found\r\n", 404, " Not Found\r\n"},
      {"no reason", "HTTP/1.0 503\r\n", 503, "\r\n"},
      {"not HTTP", "ICY 200 OK\r\n", 0, " 200 OK\r\n"},
      {"code not a number", "HTTP/1.1 OK\r\n", 0, "\r\n"},
      {"code too large", "HTTP/1.1 99999999999 OK\r\n", 0, " OK\r\n"},
      {"words read across the line end", "HTTP/1.1\r\n200 OK\r\n", 200, " OK\r\n"},
      {"empty line", "\r\n", 0, ""},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    boost::asio::streambuf received;
    put(received, c.received);
    EXPECT_EQ(HttpAnswer::takeStatusCode(received), c.status);
    EXPECT_EQ(std::string(static_cast<const char*>(received.data().data()), received.size()),
              c.left);
  }
}

struct BodyCase {
  const char* name;
  const char* headers;   // the rest of the status line and the headers, through the blank line
  const char* withThem;  // body bytes that came in the same read
  const char* later;     // body bytes of the next read
  bool wholeOnClose;     // whole when the server closes in order
  bool wholeOnFailure;   // whole when the connection breaks
};

// An announced length alone decides whether the body is whole: 4 + 4 bytes meet 8 however the
// connection ends, and miss 9 either way. Without a length, or with one such as +8 that is not
// plain digits, only an orderly close counts.
TEST(HttpAnswer, StoresTheBodyAndJudgesItByTheAnnouncedLength) {
  const BodyCase cases[] = {
      {"no length", " OK\r\nServer: x\r\n\r\n", "<a/>", "<b/>", true, false},
      {"length met", " OK\r\nContent-Length: 8\r\n\r\n", "<a/>", "<b/>", true, true},
      {"length met by the first piece", " OK\r\ncontent-length:4\r\n\r\n", "<a/>", "", true, true},
      {"length not met", " OK\r\nContent-Length: 9\r\n\r\n", "<a/>", "<b/>", false, false},
      {"blanks around name and value", " OK\r\n Content-Length \t:\t 8 \r\n\r\n", "<a/>", "<b/>",
       true, true},
      {"length not a plain number", " OK\r\nContent-Length: +8\r\n\r\n", "<a/>", "<b/>", true,
       false},
      {"length in the status line is no header", " Content-Length: 1\r\n\r\n", "<a/>", "", true,
       false},
  };
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string stored;
    HttpAnswer answer([&](const char* bytes, std::size_t size) {
      stored.append(bytes, size);
      return true;
    });
    boost::asio::streambuf received;
    put(received, std::string(c.headers) + c.withThem);
    // The size ends at the blank line, but the body bytes behind it must reach the store in this
    // call too.
    ASSERT_TRUE(answer.takeHeaders(received, std::string(c.headers).size()));
    EXPECT_EQ(stored, c.withThem);
    put(received, c.later);
    ASSERT_TRUE(answer.takeBody(received));
    EXPECT_EQ(stored, std::string(c.withThem) + c.later);
    EXPECT_EQ(received.size(), 0u);
    EXPECT_EQ(answer.whole(true), c.wholeOnClose);
    EXPECT_EQ(answer.whole(false), c.wholeOnFailure);
  }
}

TEST(HttpAnswer, APieceThatCannotBeStoredIsAFailure) {
  HttpAnswer answer([](const char*, std::size_t) { return false; });
  boost::asio::streambuf received;
  put(received, "\r\n\r\nbody");
  // The first 4 bytes are the headers; "body" is refused by the store, yet still leaves the
  // buffer.
  EXPECT_FALSE(answer.takeHeaders(received, 4));
  EXPECT_EQ(received.size(), 0u);
}

}  // namespace
