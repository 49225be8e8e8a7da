#include "assessment/submission_client.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#endif

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include "tests/support/refusing_port.h"
#include "tests/support/scoped_working_directory.h"
#include "tests/support/scripted_http_server.h"
#include "tests/support/temporary_directory.h"
#ifndef _WIN32
#include "tests/support/unprivileged_child.h"
#else
#include <windows.h>
#endif

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using boost::asio::ip::tcp;

// The first value limits a stall without progress, the second the whole exchange. Tests that are
// not about time use these, so that a slow machine does not change their outcome.
const SubmissionTimeLimits kGenerousLimits{10s, 60s};
const std::string kOkAnswer = "HTTP/1.0 200 OK\r\n\r\n<answer/>";

#ifndef _WIN32
// No file of this process may grow beyond `bytes` while the object lives, as on a full disk:
// a write past the limit fails (the signal that would end the process is ignored meanwhile).
class ScopedFileSizeLimit {
 public:
  // The signal is ignored before the limit is set. In the other order a write in between could end
  // the process.
  explicit ScopedFileSizeLimit(rlim_t bytes) : previousHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    // Only the soft limit is lowered. The hard limit stays, since an ordinary process could not
    // raise it again in the destructor.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~ScopedFileSizeLimit() {
    // The reverse of the constructor's order: the limit is lifted first, while the signal is still
    // ignored.
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  void (*previousHandler_)(int);
  rlimit previous_{};
};
#else
// Windows sets no limit on the size of a process's files: the case that needs one is left out.
using rlim_t = std::uint64_t;
#endif

// Builds the whole request as text. The length comes from the caller instead of being computed
// here, so the tables state it on their own: the multipart framing takes 132 bytes, and a part of
// "x\n\n" adds 3 to make 135. A different boundary or file name would change every one of those
// numbers.
std::string expectedRequest(const std::string& host, const std::string& partContent,
                            std::size_t contentLength) {
  return "POST /qdppost.php HTTP/1.0\r\n"
         "HOST: " +
         host +
         "\r\n"
         "User-Agent: Kestrin/0.1\r\n"
         "Content-Type: multipart/form-data; boundary=ZZ-------XX\r\n"
         "Connection: close\r\n"
         "Accept: application/xml,text/html,text/xml\r\n"
         "Content-Length: " +
         std::to_string(contentLength) +
         "\r\n"
         "\r\n"
         "--ZZ-------XX\r\n"
         "Content-Disposition: form-data; name=\"results\"; filename=\"results.xml\"\r\n"
         "Content-Type: text/xml\r\n"
         "\r\n" +
         partContent + "\r\n--ZZ-------XX--\r\n";
}

// A server's script and what the client makes of it.
struct AnswerCase {
  const char* name;
  std::vector<ServerStep> script;
  std::uint32_t status;
  std::string answer;
};

class SubmissionClientTest : public ::testing::Test {
 protected:
  struct Outcome {
    std::uint32_t status;
    std::string answer;
  };

  // Blocks until the event loop has no work left, so the status and the file are final when they
  // are read. Without a lookup the client has to find the endpoints itself. The loop is declared
  // before the client and therefore outlives it.
  Outcome submit(const std::string& url, const SubmissionTimeLimits& limits = kGenerousLimits,
                 EndpointLookup lookup = {}) {
    boost::asio::io_context eventLoop;
    SubmissionClient client(report_, eventLoop, url, "/qdppost.php", limits, std::move(lookup));
    eventLoop.run();
    return {client.statusCode(), storedAnswer()};
  }

  // A missing response.xml fails the test here even where the expected answer is empty, so "empty"
  // and "never created" are not confused. Binary mode keeps line ends as they were stored.
  std::string storedAnswer() const {
    boost::filesystem::ifstream in(folder_.path() / "response.xml", std::ios::binary);
    EXPECT_TRUE(in.is_open()) << "response.xml was not created";
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // A missing file counts as size 0, because this may be polled while an exchange is under way and
  // response.xml need not exist at that moment.
  std::uintmax_t storedSize() const {
    boost::system::error_code error;
    const auto size = boost::filesystem::file_size(folder_.path() / "response.xml", error);
    return error ? 0 : size;
  }

  // The sizes of the files beside the report and the answer: an answer on its way in, or
  // whatever an exchange left behind.
  std::vector<std::uintmax_t> otherFileSizes() const {
    std::vector<std::uintmax_t> sizes;
    boost::system::error_code error;
    for (const auto& entry : boost::filesystem::directory_iterator(folder_.path(), error)) {
      const std::string name = entry.path().filename().string();
      if (name == "results.xml" || name == "response.xml") continue;
      const auto size = boost::filesystem::file_size(entry.path(), error);
      if (!error) sizes.push_back(size);
    }
    return sizes;
  }

  // True while the first `size` bytes of the body are stored, but not in "./response.xml".
  bool bodyArriving(std::uintmax_t size) const {
    // Exactly one other file of exactly this size must exist. The old answer written beforehand
    // has 13 bytes, so a stored size of 0 also means that it is already gone from response.xml.
    return otherFileSizes() == std::vector<std::uintmax_t>{size} && storedSize() == 0;
  }

  void writeReport(const std::string& content) { folder_.writeFile("results.xml", content); }
  void writeOldAnswer() { folder_.writeFile("response.xml", "<old answer/>"); }
  void expectEachOutcome(std::span<const AnswerCase> cases);

  TemporaryDirectory folder_;
  // Must stay below folder_: it is built from that folder's path, and members are destroyed in
  // reverse order, so this object goes before the folder does.
  ScopedWorkingDirectory workingDirectory_{folder_.path()};
  boost::filesystem::path report_ = "./results.xml";
};

// What stands where the report is expected, besides a file with the given content.
enum class ReportEntry { kFile, kFolder, kPipe, kDevice };

struct RequestCase {
  const char* name;
  std::optional<std::string> report;
  std::string partContent;
  std::size_t contentLength;
  ReportEntry entry = ReportEntry::kFile;
};

// The part holds the report with CR LF turned into LF and one more line feed at its end: "a\nb"
// becomes the 4 bytes "a\nb\n", and 132 + 4 gives 136. An empty report still sends that line feed
// (133), while one that is missing or no regular file sends an empty part (132).
TEST_F(SubmissionClientTest, SendsTheReportByteForByte) {
  const RequestCase cases[] = {
      {"two one-character lines", "a\nb\n", "a\nb\n\n", 137},
      {"no final line feed", "a\nb", "a\nb\n", 136},
      {"missing report", std::nullopt, "", 132},
      {"report is a folder", std::nullopt, "", 132, ReportEntry::kFolder},
#ifndef _WIN32
      {"report is a pipe without a writer", std::nullopt, "", 132, ReportEntry::kPipe},
      {"report is a device", std::nullopt, "", 132, ReportEntry::kDevice},
#endif
      {"empty report", "", "\n", 133},
      {"CR LF line ends", "a\r\nb\r\n", "a\nb\n\n", 137},
      {"XML report", "<?xml version=\"1.0\"?>\n<Report>\n    <X>&amp;</X>\n</Report>\n",
       "<?xml version=\"1.0\"?>\n<Report>\n    <X>&amp;</X>\n</Report>\n\n", 191},
      {"NUL bytes", "a\0b\n\0\n"s, "a\0b\n\0\n\n"s, 139},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case may have left a folder or a pipe under this name. Writing a report into a
    // leftover pipe that nobody reads would block.
    boost::filesystem::remove_all(folder_.path() / "results.xml");
    if (c.report) writeReport(*c.report);
    // Set anew for each case, since the device case points it elsewhere.
    report_ = "./results.xml";
    switch (c.entry) {
      case ReportEntry::kFile:
        break;
      case ReportEntry::kFolder:
        boost::filesystem::create_directory(folder_.path() / "results.xml");
        break;
#ifndef _WIN32
      case ReportEntry::kPipe:
        // Nobody ever opens the writing end, so a client that simply opened this pipe for reading
        // would hang here.
        ASSERT_EQ(mkfifo((folder_.path() / "results.xml").c_str(), 0600), 0);
        break;
      case ReportEntry::kDevice:
        report_ = "/dev/null";
        break;
#else
      // Takes the pipe and device kinds, which have no case of their own on Windows.
      default:
        break;
#endif
    }
    ScriptedHttpServer server({sendBytes(kOkAnswer)});

    const Outcome outcome = submit(server.url());

    // An assertion rather than an expectation, because the next line reads the first element.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], expectedRequest(server.url(), c.partContent, c.contentLength));
    EXPECT_EQ(outcome.status, 200u);
    EXPECT_EQ(outcome.answer, "<answer/>");
  }
}

// The HOST line must repeat the name and port as the caller wrote them, not the address that the
// name resolves to.
TEST_F(SubmissionClientTest, NamesTheServerAsGivenAndReachesItByName) {
  writeReport("x\n");
  ScriptedHttpServer server({sendBytes(kOkAnswer)});
  const std::string url = "localhost:" + std::to_string(server.endpoint().port());

  const Outcome outcome = submit(url);

  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0], expectedRequest(url, "x\n\n", 135));
  EXPECT_EQ(outcome.status, 200u);
}

TEST_F(SubmissionClientTest, ReachesABracketedIpv6Address) {
  boost::asio::io_context probe;
  boost::system::error_code error;
  // The numeric address needs no name server, and the flag makes the lookup fail or come back
  // empty where no IPv6 address is configured.
  const auto found =
      tcp::resolver(probe).resolve("::1", "http", tcp::resolver::address_configured, error);
  if (error || found.empty()) GTEST_SKIP() << "no IPv6 configured on this machine";
  // Held by pointer because the server is created inside the try block but has to live until the
  // end of the test.
  std::unique_ptr<ScriptedHttpServer> server;
  try {
    // The vector is spelled out because make_unique cannot deduce a type from a bare braced list.
    server = std::make_unique<ScriptedHttpServer>(std::vector{sendBytes(kOkAnswer)}, "::1");
  } catch (const boost::system::system_error&) {
    GTEST_SKIP() << "cannot listen on ::1";
  }
  writeReport("x\n");

  const Outcome outcome = submit(server->url());

  ASSERT_EQ(server->requests().size(), 1u);
  EXPECT_EQ(server->requests()[0], expectedRequest(server->url(), "x\n\n", 135));
  EXPECT_EQ(outcome.status, 200u);
  EXPECT_EQ(outcome.answer, "<answer/>");
}

std::string manyPieces() {
  std::string body;
  for (int i = 0; i < 400; ++i) body += "<Device id=\"" + std::to_string(i) + "\"/>\n";
  return body;
}

// Cuts the body into pieces of 1, 2, 3 and so on up to 13 bytes, then starts again at 1 (13 % 13 +
// 1), so that the cuts fall at changing places within the lines. The loop step advances by the old
// size before it picks the next one. The short pauses make it likely that the pieces arrive
// separately.
std::vector<ServerStep> inPieces(const std::string& head, const std::string& body) {
  std::vector<ServerStep> steps{sendBytes(head)};
  for (std::size_t at = 0, size = 1; at < body.size(); at += size, size = size % 13 + 1) {
    steps.push_back(sendBytes(body.substr(at, size)));
    steps.push_back(pauseFor(1ms));
  }
  return steps;
}

// Sends the report "x\n" to a server playing each case's script, over an answer stored before,
// and checks the status, the answer stored, and that nothing else is left beside it.
void SubmissionClientTest::expectEachOutcome(std::span<const AnswerCase> cases) {
  writeReport("x\n");
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Written again for each case, so a failed exchange has to clear it and cannot pass on an
    // empty file left by the case before.
    writeOldAnswer();
    ScriptedHttpServer server(c.script);

    const Outcome outcome = submit(server.url());

    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.answer, c.answer);
    EXPECT_TRUE(otherFileSizes().empty()) << "a partial answer was left behind";
  }
}

// A Content-Length decides whether a body is whole: 20 announced and 10 received is a failure,
// while 10 of 10 counts even if the connection is then reset. It does not cut the body, so with 5
// announced all 10 bytes are stored. A value that is no number, such as "20x", is ignored, and
// then the close of the connection ends the body.
TEST_F(SubmissionClientTest, JudgesTheAnswerAndStoresOnlyTheBody) {
  const std::string pieces = manyPieces();
  // The scripts that reset during or after the body first wait until its 10 bytes are on disk. A
  // reset can discard data that the receiver has not read yet, and the outcome would then depend
  // on timing.
  const AnswerCase cases[] = {
      {"HTTP/1.1 200 with headers and body",
       {sendBytes("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 9\r\n"
                  "Server: reference\r\n\r\n<a>b</a>\n")},
       200,
       "<a>b</a>\n"},
      {"lower-case http/1.0", {sendBytes("http/1.0 200 OK\r\n\r\nbody")}, 200, "body"},
      {"status without reason", {sendBytes("HTTP/1.0 200\r\n\r\nbody")}, 200, "body"},
      {"302 found",
       {sendBytes("HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\n\r\nmoved")},
       302,
       ""},
      {"404 not found", {sendBytes("HTTP/1.0 404 Not Found\r\n\r\nmissing")}, 404, ""},
      {"first token not http", {sendBytes("ICY 200 OK\r\n\r\nbody")}, 0, ""},
      {"status line in pieces",
       {sendBytes("HT"), pauseFor(20ms), sendBytes("TP/1.0 2"), pauseFor(20ms),
        sendBytes("00 OK\r\n\r\nbody")},
       200,
       "body"},
      {"closed before the status line", {}, 0, ""},
      {"closed inside the status line", {sendBytes("HTTP/1.0 200 OK")}, 0, ""},
      {"reset before the status line", {resetConnection()}, 0, ""},
      {"closed inside the headers", {sendBytes("HTTP/1.0 200 OK\r\nServer: x\r\n")}, 0, ""},
      {"closed right after the headers", {sendBytes("HTTP/1.0 200 OK\r\n\r\n")}, 200, ""},
      {"body in many small pieces", inPieces("HTTP/1.0 200 OK\r\n\r\n", pieces), 200, pieces},
      {"reset during the body",
       {sendBytes("HTTP/1.0 200 OK\r\n\r\nfirst part"),
        waitUntil([this] { return bodyArriving(10); }), resetConnection()},
       0,
       ""},
      {"closed before the announced length",
       {sendBytes("HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\nfirst part")},
       0,
       ""},
      {"announced length in another case and with blanks",
       {sendBytes("HTTP/1.1 200 OK\r\ncontent-LENGTH:  20 \r\n\r\nfirst part")},
       0,
       ""},
      {"the announced length",
       {sendBytes("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nfirst part")},
       200,
       "first part"},
      {"more than the announced length",
       {sendBytes("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirst part")},
       200,
       "first part"},
      {"reset after the announced length",
       {sendBytes("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nfirst part"),
        waitUntil([this] { return bodyArriving(10); }), resetConnection()},
       200,
       "first part"},
      {"length that is no number",
       {sendBytes("HTTP/1.0 200 OK\r\nContent-Length: 20x\r\n\r\nfirst part")},
       200,
       "first part"},
  };
  expectEachOutcome(cases);
}

// Bytes that follow no protocol; the same every run.
std::string garbage(std::size_t size) {
  std::mt19937 generator(12);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(byte(generator));
  return bytes;
}

TEST_F(SubmissionClientTest, SurvivesHostileAnswers) {
  const std::string longText(100 * 1024, 'A');
  const std::string binaryBody = garbage(64 * 1024);
  std::string manyHeaders;
  // The 2000 headers come to 42890 bytes, which the client must accept, whereas a single line of
  // 100 KB must be refused. Any bound on the size of the headers has to lie between the two.
  for (int i = 0; i < 2000; ++i) manyHeaders += "X-Header-" + std::to_string(i) + ": value\r\n";
  // The status code 4294967496 is 2^32 + 200, so a conversion that wraps at 32 bits would read it
  // as 200 and accept the answer. The endless scripts stop only when the client leaves, so it has
  // to give up without seeing a line end or the end of the headers.
  const AnswerCase cases[] = {
      {"status line of 100 KB", {sendBytes("HTTP/1.0 200 " + longText + "\r\n\r\nbody")}, 0, ""},
      {"status line without end", {sendRepeated("HTTP/1.0 200 OK ", kUntilPeerLeaves)}, 0, ""},
      {"header line of 100 KB",
       {sendBytes("HTTP/1.0 200 OK\r\nX-Filler: " + longText + "\r\n\r\nbody")},
       0,
       ""},
      {"headers without end",
       {sendBytes("HTTP/1.0 200 OK\r\n"), sendRepeated("X-Filler: more\r\n", kUntilPeerLeaves)},
       0,
       ""},
      {"many ordinary headers",
       {sendBytes("HTTP/1.0 200 OK\r\n" + manyHeaders + "\r\nbody")},
       200,
       "body"},
      {"binary garbage", {sendBytes(garbage(100 * 1024))}, 0, ""},
      {"binary garbage without end", {sendRepeated(garbage(4096), kUntilPeerLeaves)}, 0, ""},
      {"binary garbage after a line end", {sendBytes("\r\n" + garbage(4096))}, 0, ""},
      {"status code beyond 32 bits", {sendBytes("HTTP/1.0 4294967496 OK\r\n\r\nbody")}, 0, ""},
      {"binary body", {sendBytes("HTTP/1.0 200 OK\r\n\r\n" + binaryBody)}, 200, binaryBody},
      {"reset inside the status line", {sendBytes("HTTP/1.0 20"), resetConnection()}, 0, ""},
      {"reset after the status line", {sendBytes("HTTP/1.0 200 OK\r\n"), resetConnection()}, 0, ""},
      {"reset inside the headers",
       {sendBytes("HTTP/1.0 200 OK\r\nServer: x\r\nContent-Le"), resetConnection()},
       0,
       ""},
      {"reset after the headers",
       {sendBytes("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n"), resetConnection()},
       0,
       ""},
  };
  expectEachOutcome(cases);
}

TEST_F(SubmissionClientTest, AnAnswerThatCannotBeStoredIsAFailure) {
  const std::string body(64, 'a');
  const struct {
    const char* name;
    std::optional<rlim_t> fileSizeLimit;
    bool responseIsFolder;
  } cases[] = {
      {"response.xml is a folder", std::nullopt, true},
#ifndef _WIN32
      {"no room for the answer", 16, false},
#endif
  };
  writeReport("x\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boost::filesystem::remove_all(folder_.path() / "response.xml");
    if (c.responseIsFolder) boost::filesystem::create_directory(folder_.path() / "response.xml");
    ScriptedHttpServer server({sendBytes("HTTP/1.0 200 OK\r\n\r\n" + body)});

    std::uint32_t status = 0;
    {
#ifndef _WIN32
      std::optional<ScopedFileSizeLimit> limit;
      if (c.fileSizeLimit) limit.emplace(*c.fileSizeLimit);
#endif
      boost::asio::io_context eventLoop;
      SubmissionClient client(report_, eventLoop, server.url(), "/qdppost.php", kGenerousLimits);
      eventLoop.run();
      status = client.statusCode();
    }

    EXPECT_EQ(status, 0u);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], expectedRequest(server.url(), "x\n\n", 135));
    EXPECT_EQ(boost::filesystem::is_directory(folder_.path() / "response.xml"), c.responseIsFolder);
    if (!c.responseIsFolder) {
      EXPECT_EQ(storedAnswer(), "");
    }
    EXPECT_TRUE(otherFileSizes().empty()) << "a partial answer was left behind";
  }
}

#ifndef _WIN32
// Folder permissions that keep out a new file need a POSIX system and a user other than root.
// A folder prepared for the checker that takes no new file, though its response.xml may be
// written: the answer goes into response.xml itself, and only when it came whole.
TEST_F(SubmissionClientTest, StoresTheAnswerInPlaceWhereNoFileCanBeMadeBesideIt) {
  const std::string pieces = manyPieces();
  const struct {
    const char* name;
    std::vector<ServerStep> script;
    bool answerFileExists;
    std::uint32_t status;
    std::optional<std::string> answer;  // nullopt: no response.xml at all
  } cases[] = {
      {"whole answer", {sendBytes(kOkAnswer)}, true, 200, "<answer/>"},
      {"answer in many pieces", inPieces("HTTP/1.0 200 OK\r\n\r\n", pieces), true, 200, pieces},
      {"answer cut short",
       {sendBytes("HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\nfirst part")},
       true,
       0,
       ""},
      {"no response.xml to write", {sendBytes(kOkAnswer)}, false, 0, std::nullopt},
  };
  constexpr int kFolderTookAFile = 254;
  const boost::filesystem::path response = folder_.path() / "response.xml";
  writeReport("x\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boost::filesystem::permissions(folder_.path(), boost::filesystem::owner_all |
                                                       boost::filesystem::group_exe |
                                                       boost::filesystem::others_exe);
    boost::filesystem::remove(response);
    if (c.answerFileExists) {
      writeOldAnswer();
      boost::filesystem::permissions(response, boost::filesystem::all_all);
    }
    boost::filesystem::permissions(
        folder_.path(), boost::filesystem::owner_read | boost::filesystem::owner_exe |
                            boost::filesystem::group_exe | boost::filesystem::others_exe);
    ScriptedHttpServer server(c.script);

    const int status = runInUnprivilegedChild([&] {
      if (boost::filesystem::ofstream("probe").is_open()) return kFolderTookAFile;
      boost::asio::io_context eventLoop;
      SubmissionClient client(report_, eventLoop, server.url(), "/qdppost.php", kGenerousLimits);
      eventLoop.run();
      return static_cast<int>(std::min(client.statusCode(), 255u));
    });

    EXPECT_EQ(status, static_cast<int>(c.status));
    EXPECT_EQ(server.requests().size(), 1u);
    if (c.answer) {
      EXPECT_EQ(storedAnswer(), *c.answer);
    } else {
      EXPECT_FALSE(boost::filesystem::exists(response));
    }
  }
  boost::filesystem::permissions(folder_.path(), boost::filesystem::owner_all);
}

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

void (*currentAction(int signal))(int) {
  struct sigaction action {};
  sigaction(signal, nullptr, &action);
  return action.sa_handler;
}

void ownHandler(int) {}

// Polls `condition` for at most ten seconds; whether it came to hold.
bool holdsSoon(const std::function<bool()>& condition) {
  const auto giveUp = std::chrono::steady_clock::now() + 10s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// A signal that ends the run while the answer comes in leaves no part of it behind, wherever it
// was going, and the process still dies of that signal, as the launcher or a shell expects.
TEST_F(SubmissionClientTest, ASignalThatEndsTheRunLeavesNoPartOfTheAnswer) {
  const struct {
    const char* name;
    bool inPlace;  // the folder takes no new file, so the answer goes into response.xml itself
    std::vector<int> ignored;  // by the process before the exchange
    std::vector<int> sent;
    int endedBy;
  } cases[] = {
      {"SIGTERM, answer beside response.xml", false, {}, {SIGTERM}, SIGTERM},
      {"SIGINT, answer beside response.xml", false, {}, {SIGINT}, SIGINT},
      {"SIGHUP, answer beside response.xml", false, {}, {SIGHUP}, SIGHUP},
      {"SIGTERM, answer in place", true, {}, {SIGTERM}, SIGTERM},
      {"SIGINT, answer in place", true, {}, {SIGINT}, SIGINT},
      {"SIGHUP, answer in place", true, {}, {SIGHUP}, SIGHUP},
      {"SIGHUP ignored by the process, then SIGTERM", false, {SIGHUP}, {SIGHUP, SIGTERM}, SIGTERM},
  };
  const boost::filesystem::path response = folder_.path() / "response.xml";
  writeReport("x\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boost::filesystem::permissions(folder_.path(), boost::filesystem::all_all);
    // What an earlier row left behind would pass for the body arriving.
    for (const auto& entry : boost::filesystem::directory_iterator(folder_.path())) {
      if (entry.path().filename() != "results.xml") boost::filesystem::remove(entry.path());
    }
    writeOldAnswer();
    boost::filesystem::permissions(response, boost::filesystem::all_all);
    if (c.inPlace) {
      boost::filesystem::permissions(
          folder_.path(), boost::filesystem::owner_read | boost::filesystem::owner_exe |
                              boost::filesystem::group_exe | boost::filesystem::others_exe);
    }
    // Half of the announced length, then silence.
    ScriptedHttpServer server(
        {sendBytes("HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\nfirst part"), holdOpen()});

    const pid_t child = startUnprivilegedChild([&] {
      for (const int signal : kEndingSignals) std::signal(signal, SIG_DFL);
      for (const int signal : c.ignored) std::signal(signal, SIG_IGN);
      boost::asio::io_context eventLoop;
      SubmissionClient client(report_, eventLoop, server.url(), "/qdppost.php", kGenerousLimits);
      eventLoop.run();
      return static_cast<int>(std::min(client.statusCode(), 255u));
    });
    ASSERT_GT(child, 0);
    const bool arriving = holdsSoon([&] {
      return c.inPlace ? storedSize() == 10 && otherFileSizes().empty() : bodyArriving(10);
    });
    for (const int signal : c.sent) kill(child, signal);
    const ChildEnd end = waitForChild(child);

    EXPECT_TRUE(arriving) << "the first part of the body was not stored";
    EXPECT_EQ(end.exitStatus, std::nullopt);
    EXPECT_EQ(end.signal, std::optional(c.endedBy));
    EXPECT_EQ(storedAnswer(), "");
    EXPECT_TRUE(otherFileSizes().empty()) << "a partial answer was left behind";
  }
  boost::filesystem::permissions(folder_.path(), boost::filesystem::owner_all);
}

// Only the signals that would end the process are taken, and only while the exchange runs.
TEST_F(SubmissionClientTest, LeavesEachSignalItsOwnActionOutsideTheExchange) {
  const struct {
    const char* name;
    void (*action)(int);
    bool takenDuringTheExchange;
  } cases[] = {
      {"default action", SIG_DFL, true},
      {"ignored", SIG_IGN, false},
      {"handled by the process", ownHandler, false},
  };
  std::vector<void (*)(int)> before;
  for (const int signal : kEndingSignals) before.push_back(currentAction(signal));
  writeReport("x\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const int signal : kEndingSignals) std::signal(signal, c.action);
    std::vector<void (*)(int)> during;
    Outcome outcome{};
    {
      ScriptedHttpServer server({waitUntil([&] {
                                   for (const int signal : kEndingSignals) {
                                     during.push_back(currentAction(signal));
                                   }
                                   return true;
                                 }),
                                 sendBytes(kOkAnswer)});
      outcome = submit(server.url());
    }  // the server's thread is joined: what it saw may be read

    EXPECT_EQ(outcome.status, 200u);
    ASSERT_EQ(during.size(), std::size(kEndingSignals));
    for (std::size_t i = 0; i < during.size(); ++i) {
      SCOPED_TRACE("signal " + std::to_string(kEndingSignals[i]));
      EXPECT_EQ(during[i] != c.action, c.takenDuringTheExchange);
      EXPECT_EQ(currentAction(kEndingSignals[i]), c.action);
    }
  }
  for (std::size_t i = 0; i < before.size(); ++i) std::signal(kEndingSignals[i], before[i]);
}

#endif

TEST_F(SubmissionClientTest, TriesEveryEndpointInTurn) {
  writeReport("x\n");
  ScriptedHttpServer server({sendBytes(kOkAnswer)});
  RefusingPort first;
  RefusingPort second;
  std::vector<std::string> asked;
  const EndpointLookup lookup = [&](const std::string& host, const std::string& service) {
    asked = {host, service};
    // The working endpoint comes last, so the exchange succeeds only if the client carries on
    // after each of two refusals.
    return std::vector<tcp::endpoint>{first.endpoint(), second.endpoint(), server.endpoint()};
  };

  const Outcome outcome = submit("several.example:8080", kGenerousLimits, lookup);

  // The lookup gets host and port apart, while the HOST line below still carries them together.
  EXPECT_EQ(asked, (std::vector<std::string>{"several.example", "8080"}));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0], expectedRequest("several.example:8080", "x\n\n", 135));
  EXPECT_EQ(outcome.status, 200u);
  EXPECT_EQ(outcome.answer, "<answer/>");
}

TEST_F(SubmissionClientTest, FailsQuietlyBeforeAnyAnswer) {
  RefusingPort first;
  RefusingPort second;
  const struct {
    const char* name;
    std::string url;
    EndpointLookup lookup;
  } cases[] = {
      {"name cannot be resolved", "no-such-host.invalid", {}},
      {"no endpoint found", "empty.example",
       [](auto&&...) { return std::vector<tcp::endpoint>{}; }},
      {"no endpoint accepts", "refusing.example",
       [&](auto&&...) {
         return std::vector{first.endpoint(), second.endpoint()};
       }},
      {"the only address refuses", "127.0.0.1:" + std::to_string(first.endpoint().port()), {}},
  };
  writeReport("x\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With no connection there is no answer to store, yet the old one must still be emptied, or it
    // could be mistaken for the result of this submission.
    writeOldAnswer();

    const Outcome outcome = submit(c.url, kGenerousLimits, c.lookup);

    EXPECT_EQ(outcome.status, 0u);
    EXPECT_EQ(outcome.answer, "");
  }
}

// Building the request of a large report is no network step, however long it takes.
TEST_F(SubmissionClientTest, TimeLimitsStartOnceTheRequestIsBuilt) {
  const std::string report(16 * 1024 * 1024, 'x');
  writeReport(report);
  ScriptedHttpServer server({sendBytes(kOkAnswer)});

  // Room for a loaded machine to pass the bytes over loopback; reading and building the request
  // the old way took longer than this on its own.
  const Outcome outcome = submit(server.url(), {1500ms, 60s});

  EXPECT_EQ(outcome.status, 200u);
  EXPECT_EQ(outcome.answer, "<answer/>");
  ASSERT_EQ(server.requests().size(), 1u);
  // Compares sizes only, so that a mismatch does not print 16 MB of text. The expected request is
  // built with an empty part but the real length, 16777349, so its header has the right number of
  // digits; the report and its added line feed are then counted on top.
  EXPECT_EQ(server.requests()[0].size(),
            expectedRequest(server.url(), "", 132 + report.size() + 1).size() + report.size() + 1);
}

#ifdef _WIN32
// Under Wine, closing the socket does not end a send that the peer never reads, so the client's
// time limit cannot end it there as it does on Windows.
bool runsUnderWine() {
  const HMODULE system = GetModuleHandleA("ntdll.dll");
  // The ntdll of Wine exports this function and the one of Windows does not.
  return system && GetProcAddress(system, "wine_get_version");
}
#else
bool runsUnderWine() { return false; }
#endif

// Peers that never read the request: they reset the connection, or accept it and fall silent.
TEST_F(SubmissionClientTest, GivesUpWhenTheRequestIsNotRead) {
  // Large enough that the request cannot sit in the socket buffers of a peer that is gone.
  const std::string largeReport(16 * 1024 * 1024, 'x');
  const struct {
    const char* name;
    std::string report;
    bool reset;  // else silent
  } cases[] = {
      {"reset before the request is read", "x\n", true},
      {"reset while the request is sent", largeReport, true},
      {"silent after accepting", largeReport, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.reset && runsUnderWine()) continue;
    writeReport(c.report);
    boost::asio::io_context peerLoop;
    // Port 0 lets the system choose a free port. The acceptor listens from here on, so the client
    // can connect even before the thread reaches accept.
    tcp::acceptor acceptor(peerLoop, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    tcp::socket socket(peerLoop);
    std::thread peer([&] {
      acceptor.accept(socket);
      // The socket belongs to the enclosing scope, so the connection stays open and silent after
      // the thread has ended.
      if (!c.reset) return;
      // With a linger time of zero, close sends a reset instead of an orderly end of the
      // connection.
      socket.set_option(boost::asio::socket_base::linger(true, 0));
      socket.close();
    });

    const Outcome outcome =
        submit("127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()), {500ms, 60s});
    // The thread uses the acceptor and the socket by reference, so it must be finished before they
    // go out of scope.
    peer.join();

    EXPECT_EQ(outcome.status, 0u);
    EXPECT_EQ(outcome.answer, "");
  }
}

TEST_F(SubmissionClientTest, TimeLimitsEndAServerThatStallsOrDrips) {
  // The same four bytes and the same silence give two results: without an announced length nobody
  // can tell whether "some" is whole, so it is dropped, while a length of 4 proves it complete.
  const AnswerCase cases[] = {
      {"silent after the request", {holdOpen()}, 0, ""},
      {"silent after the headers", {sendBytes("HTTP/1.0 200 OK\r\n\r\nsome"), holdOpen()}, 0, ""},
      {"silent after the announced length",
       {sendBytes("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nsome"), holdOpen()},
       200,
       "some"},
  };
  writeReport("x\n");
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHttpServer server(c.script);

    // The stall limit of 500 ms is the one under test; the 60 s for the whole exchange are far
    // away.
    const Outcome outcome = submit(server.url(), {500ms, 60s});

    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.answer, c.answer);
    EXPECT_TRUE(otherFileSizes().empty()) << "a partial answer was left behind";
  }
}

// The limits are the other way round here: the stall limit of 60 s cannot be reached, so only the
// limit on the whole exchange can end these servers.
TEST_F(SubmissionClientTest, WholeLimitEndsADrippingServer) {
  writeReport("x\n");
  {
    SCOPED_TRACE("drip inside the status line");
    ScriptedHttpServer server({dripForever("HTTP/1.0 200 OK", 5ms)});
    const Outcome outcome = submit(server.url(), {60s, 400ms});
    EXPECT_EQ(outcome.status, 0u);
    EXPECT_EQ(outcome.answer, "");
  }
  {
    SCOPED_TRACE("one byte a second inside the headers");
    ScriptedHttpServer server({sendBytes("HTTP/1.0 200 OK\r\n"), dripForever("X-Drip: y\r\n", 1s)});
    // Each byte is progress, so only the limit on the whole exchange ends it.
    const Outcome outcome = submit(server.url(), {60s, 2500ms});
    EXPECT_EQ(outcome.status, 0u);
    EXPECT_EQ(outcome.answer, "");
  }
  {
    SCOPED_TRACE("drip inside the body");
    // The status line says 200 and the headers are complete, but no length is announced, so a body
    // cut off by the limit counts as a failure and none of it is kept.
    ScriptedHttpServer server({sendBytes("HTTP/1.0 200 OK\r\n\r\n"), dripForever("x", 5ms)});
    const Outcome outcome = submit(server.url(), {60s, 1s});
    EXPECT_EQ(outcome.status, 0u);
    EXPECT_EQ(outcome.answer, "");
  }
}

TEST_F(SubmissionClientTest, PausesShorterThanTheStallLimitAreProgress) {
  writeReport("x\n");
  std::vector<ServerStep> script{sendBytes("HTTP/1.0 200 OK\r\n\r\n")};
  std::string body;
  // Runs from 'a' to 'h', which makes eight pauses of 150 ms, 1200 ms in all. No length is
  // announced, so the body ends when the server closes.
  for (char piece = 'a'; piece < 'i'; ++piece) {
    script.push_back(pauseFor(150ms));
    script.push_back(sendBytes(std::string(1, piece)));
    body += piece;
  }
  ScriptedHttpServer server(script);

  // Eight pauses add up to more than the stall limit, but none comes near it alone.
  const Outcome outcome = submit(server.url(), {1s, 60s});

  EXPECT_EQ(outcome.status, 200u);
  EXPECT_EQ(outcome.answer, body);
}

}  // namespace
