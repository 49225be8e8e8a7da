/*
 * Runs the checker as a child process in a temporary folder and judges it from outside, by its
 * exit status, its two output streams, the files it leaves and the bytes a server received. A test
 * first sets up the server or closed port, because its URL goes on the command line, then calls
 * check() and compares the outcome. The runs are expected to exit with 0 even when something
 * fails, so failure shows in the error text instead. Tests that loop over cases share one folder,
 * and so put the files they depend on back in place before each run.
 */
#include <sys/stat.h>

#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <gtest/gtest.h>

#include "tests/support/refusing_port.h"
#include "tests/support/run_program.h"
#include "tests/support/running_compatibility_server.h"
#include "tests/support/scripted_http_server.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/text_lines.h"

namespace {

namespace fs = boost::filesystem;
using namespace std::string_literals;

// The collectors' node names in the order of the collection plan.
const std::vector<std::string> kNodeNames = {
    "CPU",
    "BIOS",
    "CacheMemory",
    "Device",
    "PciDevice",
    "UsbDevice",
    "Monitor",
    "Drive",
    "NetworkAdapter",
    "NetworkAdapterConfiguration",
    "OperatingSystem",
    "SystemDriver",
    "VideoController",
    "AudioDevice",
    "CodecFile",
    "ComputerSystem",
    "IdeController",
    "SCSIController",
    "Version",
};

// The size of the request to `url` whose report part holds `partSize` bytes.
std::size_t requestSize(const std::string& url, std::size_t partSize) {
  // Content-Length counts the body alone, yet its digits lengthen the header, so the total does
  // not grow evenly with the part. A part of 1 byte makes a body of 133, three digits; one of
  // 104857601 bytes makes 104857733, nine digits, and thus a header six bytes longer.
  const std::size_t body = 132 + partSize;
  const std::string header =
      "POST /qdppost.php HTTP/1.0\r\nHOST: " + url +
      "\r\nUser-Agent: Kestrin/0.1\r\nContent-Type: multipart/form-data; boundary=ZZ-------XX"
      "\r\nConnection: close\r\nAccept: application/xml,text/html,text/xml\r\nContent-Length: " +
      std::to_string(body) + "\r\n\r\n";
  return header.size() + body;
}

// Compared with the whole of standard error, so an extra line or a missing line end fails the
// tests that use it.
const std::string kUnreachableMessage =
    "Veltrane Platform Check : Veltrane Enterprise Check server can not be reached at this "
    "time, please contact your Quillon sales/support and forward results.xml (in same directory "
    "as Rvb_Check.exe)\n";

// A working folder laid out as a customer would: the sample salesforce file and the id files
// the build made.
class ConsoleRunTest : public ::testing::Test {
 protected:
  // copy_file throws when a source is missing, so a build without the id files fails here, before
  // any run.
  ConsoleRunTest() {
    fs::copy_file(RVB_SAMPLE_SALESFORCE_FILE, folder_.path() / "sfdc.xml");
    fs::copy_file(fs::path(RVB_BIN_DIR) / "pciids.xml", folder_.path() / "pciids.xml");
    fs::copy_file(fs::path(RVB_BIN_DIR) / "usbids.xml", folder_.path() / "usbids.xml");
  }

  // Both display variables are removed, so that the outcome does not depend on the desktop the
  // tests are started from. The run starts in the folder, which is why arguments such as
  // ./saved.xml find their file.
  ProgramResult check(const std::vector<std::string>& arguments) {
    return runProgram(fs::path(RVB_BIN_DIR) / "Rvb_Check", arguments, folder_.path(),
                      {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}});
  }

  // Only the folder is made canonical, as the file need not exist. The expected path therefore has
  // symbolic links resolved and no "./", even where the argument was ./saved.xml. The line end is
  // left to the caller, since lines() compares without it.
  std::string finalLine(const std::string& file) const {
    return "Xml result saved to " + (fs::canonical(folder_.path()) / file).string();
  }

  // A file that cannot be opened reads as "", just like an empty one.
  std::string read(const std::string& file) const {
    fs::ifstream in(folder_.path() / file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // read_xml throws on malformed text, so an answer that is not XML fails the test here.
  boost::property_tree::ptree answer() const {
    std::istringstream in(read("response.xml"));
    boost::property_tree::ptree response;
    boost::property_tree::read_xml(in, response);
    return response;
  }

  // The framework builds a new fixture for each test, so tests do not see each other's files.
  TemporaryDirectory folder_;
};

TEST_F(ConsoleRunTest, InspectsSendsAndStoresTheAnswer) {
  RunningCompatibilityServer server;

  const ProgramResult result = check({"-c", "-r", server.url()});

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "");
  const std::vector<std::string> out = lines(result.out);
  // The 19 collectors and four closing lines make 23. This must stop the test on a mismatch,
  // because the loop and the iterator arithmetic below rely on that length.
  ASSERT_EQ(out.size(), kNodeNames.size() + 4) << result.out;
  for (std::size_t i = 0; i < kNodeNames.size(); ++i) {
    SCOPED_TRACE(kNodeNames[i]);
    // Either verdict will do, as it depends on the hardware of the machine; only the names and
    // their order are fixed.
    EXPECT_TRUE(out[i] == "[OK] " + kNodeNames[i] || out[i] == "[FAIL] " + kNodeNames[i]) << out[i];
  }
  const std::vector<std::string> ending(out.end() - 4, out.end());
  EXPECT_EQ(ending,
            (std::vector<std::string>{"", "Sending results", "", finalLine("results.xml")}));
  // With --noout the tool prints no document, and its exit status tells whether the report parses.
  const ProgramResult lint =
      runProgram("/usr/bin/xmllint", {"--noout", "results.xml"}, folder_.path());
  EXPECT_EQ(lint.exitStatus, 0) << "the report of this machine is well-formed: " << lint.err;
  const auto response = answer();
  EXPECT_EQ(response.get<std::string>("TavloReadyReport.<xmlattr>.version"), "3.0.0");
  EXPECT_GE(response.get_child("TavloReadyReport.CPU.Processor").count("Device"), 1u)
      << "the report's processor reached the server";
}

TEST_F(ConsoleRunTest, UnreachableServerBringsTheInformationMessage) {
  RefusingPort closed;
  // Left as if by an earlier run: after a failure it must not pass for the new answer, so the file
  // is expected to be empty at the end.
  fs::ofstream(folder_.path() / "response.xml") << "<older answer/>";

  const ProgramResult result = check({"--console", "--url=" + closed.url()});

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, kUnreachableMessage);
  const std::vector<std::string> out = lines(result.out);
  ASSERT_FALSE(out.empty());
  // Only the last line is compared, since the ones before it carry the verdicts of this machine.
  EXPECT_EQ(out.back(), finalLine("results.xml"));
  EXPECT_TRUE(fs::exists(folder_.path() / "results.xml"));
  EXPECT_EQ(read("response.xml"), "");
}

TEST_F(ConsoleRunTest, ReportThatCannotBeWrittenLeavesNoVerdictAndNoPath) {
  ScriptedHttpServer server({sendBytes("HTTP/1.0 200 OK\r\n\r\n<answer/>")});
  // A folder under the report's name blocks the write for root too, which permission bits would
  // not do.
  fs::create_directory(folder_.path() / "results.xml");
  fs::ofstream(folder_.path() / "response.xml") << "<older answer/>";

  const ProgramResult result = check({"-c", "-r", server.url()});

  EXPECT_EQ(result.exitStatus, 0);
  // Only the beginning is compared, as the rest gives a reason. The count of one line shows that
  // the message about the unreachable server does not follow.
  EXPECT_EQ(result.err.rfind("Unable to write the report: ", 0), 0u) << result.err;
  EXPECT_EQ(lines(result.err).size(), 1u) << result.err;
  EXPECT_EQ(result.out.find("Xml result saved to"), std::string::npos) << result.out;
  // The server is up and would have answered, so an empty list means that the checker did not try
  // to send.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(read("response.xml"), "");
}

TEST_F(ConsoleRunTest, AnswerNotStoredWholeBringsTheInformationMessage) {
  // Two ways to lose an answer after a successful connection: the sender promises 900 bytes but
  // delivers 17, or the target cannot be opened as a file.
  const struct {
    const char* name;
    std::string answer;
    bool responseIsFolder;
  } cases[] = {
      {"answer cut short", "HTTP/1.0 200 OK\r\nContent-Length: 900\r\n\r\n<TavloReadyReport",
       false},
      {"response.xml is a folder", "HTTP/1.0 200 OK\r\n\r\n<TavloReadyReport/>", true},
  };
  fs::ofstream(folder_.path() / "saved.xml") << "<Report/>\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The name may hold a file from the case before, which would make create_directory fail.
    fs::remove_all(folder_.path() / "response.xml");
    if (c.responseIsFolder) {
      fs::create_directory(folder_.path() / "response.xml");
    } else {
      fs::ofstream(folder_.path() / "response.xml") << "<older answer/>";
    }
    ScriptedHttpServer server({sendBytes(c.answer)});

    const ProgramResult result = check({"-c", "-r", server.url(), "--load=./saved.xml"});

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, kUnreachableMessage);
    EXPECT_EQ(result.out, "Sending results\n\n" + finalLine("saved.xml") + "\n");
    // The report did arrive, so the message stems from storing the answer, not from sending.
    EXPECT_EQ(server.requests().size(), 1u);
    if (!c.responseIsFolder) {
      EXPECT_EQ(read("response.xml"), "");
    }
  }
}

// The answer goes to the file as it arrives: a body far larger than the memory the checker
// may take is stored whole.
TEST_F(ConsoleRunTest, AnswerOf200MBIsStoredInBoundedMemory) {
  // 200 pieces of 1 MiB are 209715200 bytes, over three times the bound of 64 MiB, so a checker
  // that held the body in memory would exceed it. The headers give no length; the end of the
  // connection ends the body.
  constexpr std::size_t kPiece = 1024 * 1024;
  constexpr std::size_t kPieces = 200;
  constexpr long kMostMemoryKiB = 64 * 1024;
  ScriptedHttpServer server(
      {sendBytes("HTTP/1.0 200 OK\r\n\r\n"), sendRepeated(std::string(kPiece, 'x'), kPieces)});
  fs::ofstream(folder_.path() / "saved.xml") << "<Report/>\n";

  const ProgramResult result = check({"-c", "-r", server.url(), "--load=./saved.xml"});

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "Sending results\n\n" + finalLine("saved.xml") + "\n");
  EXPECT_EQ(fs::file_size(folder_.path() / "response.xml"), kPiece * kPieces);
  // Under AddressSanitizer much of the checker's resident memory is the sanitizer's own (the
  // shadow of every byte, freed blocks held back to catch late use), so the bound is the plain
  // build's to prove.
#ifndef __SANITIZE_ADDRESS__
  EXPECT_LT(result.peakMemoryKiB, kMostMemoryKiB);
#endif
  // Goes into the framework's XML report, so the figure is kept even when the bound is not
  // checked.
  RecordProperty("peakMemoryKiB", std::to_string(result.peakMemoryKiB));
  std::cout << "peak resident memory of the checker: " << result.peakMemoryKiB << " KiB\n";
}

// What stands as the report given with -l is sent as the report file's lines would be: nothing
// for what is no regular file, NUL bytes as they are, a large file whole.
TEST_F(ConsoleRunTest, AnyLoadedReportIsSentAndTheRunEndsInOrder) {
  // The s suffix keeps the text whole; as a plain C string it would end at the NUL.
  const std::string withNul = "<Report>\0</Report>\n"s;
  // A regular file adds its size plus one: 1 for the empty file, 20 for the 19 bytes with the NUL.
  // The folder and the pipe add 0. Opening a pipe for reading normally blocks until a writer
  // comes, so that case also shows that the run does not hang.
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::size_t partSize;  // what the report adds to the request
  } cases[] = {
      {"empty", [](const fs::path& report) { fs::ofstream{report}; }, 1},
      {"folder", [](const fs::path& report) { fs::create_directory(report); }, 0},
      {"pipe without a writer",
       [](const fs::path& report) { ASSERT_EQ(mkfifo(report.c_str(), 0600), 0); }, 0},
      {"NUL bytes",
       [&](const fs::path& report) { fs::ofstream(report, std::ios::binary) << withNul; },
       withNul.size() + 1},
      {"100 MB without a line end",
       [](const fs::path& report) {
         // resize_file needs an existing file. The bytes it adds read as NUL, so the file has no
         // line end anywhere.
         fs::ofstream{report};
         fs::resize_file(report, 100 * 1024 * 1024);
       },
       100 * 1024 * 1024 + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path report = folder_.path() / "saved.xml";
    // The case before may have left a file, a folder or a pipe here, and creating a folder or pipe
    // over it would fail.
    fs::remove_all(report);
    c.make(report);
    ScriptedHttpServer server({sendBytes("HTTP/1.0 200 OK\r\n\r\n<answer/>")});

    const ProgramResult result = check({"-c", "-r", server.url(), "--load=./saved.xml"});

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "Sending results\n\n" + finalLine("saved.xml") + "\n");
    ASSERT_EQ(server.requests().size(), 1u);
    // Comparing sizes is enough to catch a report that was cut at a NUL or sent in part.
    EXPECT_EQ(server.requests()[0].size(), requestSize(server.url(), c.partSize));
    EXPECT_EQ(read("response.xml"), "<answer/>");
    std::cout << c.name << ": peak resident memory of the checker " << result.peakMemoryKiB
              << " KiB\n";
  }
}

// Whatever a server sends, the run ends in order: the message, no answer, exit status 0.
TEST_F(ConsoleRunTest, HostileServerBringsTheInformationMessage) {
  // The scripts break the answer at different points: in the status line, in the headers, before
  // any of it makes sense, and 17 bytes into a body of 100. The garbage needs its explicit length
  // of 5, because it starts with a NUL and would otherwise be an empty string.
  const struct {
    const char* name;
    std::vector<ServerStep> script;
  } cases[] = {
      {"status line of 100 KB",
       {sendBytes("HTTP/1.0 200 " + std::string(100 * 1024, 'A') + "\r\n\r\nx")}},
      {"headers without end",
       {sendBytes("HTTP/1.0 200 OK\r\n"), sendRepeated("X-Filler: more\r\n", kUntilPeerLeaves)}},
      {"binary garbage", {sendRepeated(std::string("\0\xff\x7f\r\x80", 5), kUntilPeerLeaves)}},
      {"reset inside the body",
       {sendBytes("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n<TavloReadyReport"),
        resetConnection()}},
  };
  fs::ofstream(folder_.path() / "saved.xml") << "<Report/>\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, since the run before is expected to have emptied it.
    fs::ofstream(folder_.path() / "response.xml") << "<older answer/>";
    ScriptedHttpServer server(c.script);

    const ProgramResult result = check({"-c", "-r", server.url(), "--load=./saved.xml"});

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, kUnreachableMessage);
    EXPECT_EQ(result.out, "Sending results\n\n" + finalLine("saved.xml") + "\n");
    EXPECT_EQ(read("response.xml"), "");
  }
}

TEST_F(ConsoleRunTest, LoadSendsTheSavedReportWithoutInspecting) {
  RunningCompatibilityServer server;
  fs::ofstream(folder_.path() / "saved.xml")
      << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Report>\n    <CPU_Information>\n"
         "        <CPU id=\"1\"><CpuWidth>32</CpuWidth><Name>Old</Name></CPU>\n"
         "    </CPU_Information>\n</Report>\n";

  const ProgramResult result = check({"-c", "-r", server.url(), "--load=./saved.xml"});

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "Sending results\n\n" + finalLine("saved.xml") + "\n");
  // An inspection would have written its report here.
  EXPECT_FALSE(fs::exists(folder_.path() / "results.xml"));
  // The name exists only in the saved report, so finding it in the answer proves that this report
  // was the one sent.
  EXPECT_EQ(answer().get<std::string>("TavloReadyReport.CPU.Processor.Device.Description"), "Old");
}

}  // namespace
