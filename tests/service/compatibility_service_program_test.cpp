// The service program as an admin runs it: its rules file, read at the start and again on SIGHUP.
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <boost/algorithm/string/replace.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include "assessment/submission_request.h"
#include "tests/service/service_program.h"
#include "tests/support/hostile_xml.h"
#include "tests/support/http_exchange.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/text_lines.h"
#include "tests/support/throwaway_certificate.h"

namespace {

std::string contentOf(const boost::filesystem::path& file) {
  boost::filesystem::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const std::string kPackagedRules = contentOf(RVB_DEFAULT_RULES_FILE);
const std::string kReport = contentOf(std::string(RVB_TEST_DATA) + "/reports/desktop.xml");

std::string rulesOfVersion(const std::string& version) {
  return boost::algorithm::replace_first_copy(kPackagedRules, "version=\"1.1\" date",
                                              "version=\"" + version + "\" date");
}

// The overall note of the answer to the desktop's report.
std::string judgedBy(ServiceProgram& service) {
  const HttpAnswer answer =
      exchangeHttp(service.port(), submissionRequestFor(kReport, "127.0.0.1", "/qdppost.php"));
  EXPECT_EQ(answer.status, 200u) << answer.body;
  const auto note = answer.body.find("Judged by ");
  if (note == std::string::npos) return "";
  return answer.body.substr(note, answer.body.find('<', note) - note);
}

TEST(ServiceProgram, HangupReadsTheRulesAgainAndKeepsThemWhenTheNewFileIsBroken) {
  TemporaryDirectory folder;
  const auto rules = folder.writeFile("rules.xml", rulesOfVersion("2.0"));
  ServiceProgram service({"--rules", rules.string()}, folder.path());
  ASSERT_NE(service.port(), 0) << service.errors();
  EXPECT_EQ(judgedBy(service), "Judged by Veltrane bundled rules 2.0 of 2027-01-04.");

  folder.writeFile("rules.xml", rulesOfVersion("2.1"));
  service.sendSignal(SIGHUP);
  const auto reloaded = service.waitForOutput("Rules reloaded: Veltrane bundled rules 2.1");
  ASSERT_TRUE(reloaded) << service.output();
  EXPECT_EQ(judgedBy(service), "Judged by Veltrane bundled rules 2.1 of 2027-01-04.");

  folder.writeFile("rules.xml", boost::algorithm::replace_first_copy(
                                    rulesOfVersion("2.2"), "verdict=\"next\"", "verdict=\"soon\""));
  service.sendSignal(SIGHUP);
  ASSERT_TRUE(service.waitForOutput(
      "Rules not reloaded, Veltrane bundled rules 2.1 of 2027-01-04 stay in force: " +
          rules.string() + ":",
      *reloaded))
      << service.output();
  EXPECT_NE(service.output().find("verdict \"soon\" is not one of yes, next, unknown, no"),
            std::string::npos);
  EXPECT_EQ(judgedBy(service), "Judged by Veltrane bundled rules 2.1 of 2027-01-04.");
}

// The rules are read off the event loop and only from a regular file of a bounded size: a pipe
// in their place, /dev/zero or a huge file holds up no answer and leaves the rules in force.
TEST(ServiceProgram, AHangupOnRulesThatCannotBeReadKeepsAnsweringByTheRulesInForce) {
  const struct {
    const char* name;
    std::function<void(const boost::filesystem::path&)> replaceRules;
    std::string why;
  } cases[] = {
      {"a pipe", [](const auto& rules) { ASSERT_EQ(mkfifo(rules.c_str(), 0600), 0); },
       "not a regular file"},
      {"a link to /dev/zero",
       [](const auto& rules) { boost::filesystem::create_symlink("/dev/zero", rules); },
       "not a regular file"},
      {"a file over 16 MiB",
       [](const auto& rules) {
         boost::filesystem::ofstream(rules) << std::string(17 << 20, ' ') << rulesOfVersion("3.0");
       },
       "larger than 16 MiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory folder;
    const auto rules = folder.writeFile("rules.xml", rulesOfVersion("2.0"));
    ServiceProgram service({"--rules", rules.string()}, folder.path());
    ASSERT_NE(service.port(), 0) << service.errors();
    boost::filesystem::remove(rules);
    c.replaceRules(rules);

    service.sendSignal(SIGHUP);

    ASSERT_TRUE(
        service.waitForOutput("Rules not reloaded, Veltrane bundled rules 2.0 of "
                              "2027-01-04 stay in force: " +
                              rules.string() + ": cannot be read: " + c.why + "\n"))
        << service.output();
    EXPECT_EQ(judgedBy(service), "Judged by Veltrane bundled rules 2.0 of 2027-01-04.");
  }
}

TEST(ServiceProgram, RulesThatCannotBeUsedStopTheStart) {
  TemporaryDirectory folder;
  const auto rules = folder.writeFile(
      "rules.xml", boost::algorithm::replace_first_copy(kPackagedRules, "</memory>", ""));

  ServiceProgram service({"--rules", rules.string()}, folder.path());

  EXPECT_EQ(service.waitForExit(), 1);
  EXPECT_EQ(service.output(), "");
  EXPECT_EQ(service.errors().rfind("the rules cannot be used: " + rules.string() + ":", 0), 0u)
      << service.errors();
}

// An admin checks an edited file before sending SIGHUP.
TEST(ServiceProgram, CheckRulesSaysWhichRulesAFileHoldsAndStops) {
  TemporaryDirectory folder;
  const auto good = folder.writeFile("good.xml", rulesOfVersion("4.2"));
  const auto broken = folder.writeFile(
      "broken.xml", boost::algorithm::replace_first_copy(kPackagedRules, "width=\"64\"", ""));
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    int exitStatus;
    std::string output;
    std::string errors;
  } cases[] = {
      {"good file",
       {"--check-rules", "--rules", good.string()},
       0,
       "Rules: Veltrane bundled rules 4.2 of 2027-01-04 from " + good.string() + "\n",
       ""},
      {"broken file",
       {"--check-rules", "--rules", broken.string()},
       1,
       "",
       "the rules cannot be used: " + broken.string() + ":" +
           std::to_string(1 + std::count(kPackagedRules.begin(),
                                         kPackagedRules.begin() + kPackagedRules.find("<processor"),
                                         '\n')) +
           ": <processor> needs the attribute width\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceProgram service(c.arguments, folder.path());
    EXPECT_EQ(service.waitForExit(), c.exitStatus);
    EXPECT_EQ(service.output(), c.output);
    EXPECT_EQ(service.errors(), c.errors);
  }
}

TEST(ServiceProgram, WithoutRulesNamedTheBuildFoldersCopyOfThePackagedRulesJudges) {
  TemporaryDirectory folder;
  ServiceProgram service({}, folder.path());
  ASSERT_NE(service.port(), 0) << service.errors();

  EXPECT_EQ(judgedBy(service), "Judged by Veltrane bundled rules 1.1 of 2027-01-04.");
}

// The pages show the whole fleet: a service that other machines reach must have a page token.
TEST(ServiceProgram, ListeningBeyondLoopbackNeedsAPageToken) {
  TemporaryDirectory folder;
  const auto token = folder.writeFile("token", "  tok3n\n");
  const auto emptyToken = folder.writeFile("empty token", "\n");
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    int exitStatus;  // -1: still running
    std::string error;
  } cases[] = {
      {"all addresses, no token",
       {"--address", "0.0.0.0"},
       2,
       "listening on 0.0.0.0 reaches other machines: name a page token with --page-token\n"},
      {"all IPv6 addresses, no token",
       {"--address", "::"},
       2,
       "listening on :: reaches other machines: name a page token with --page-token\n"},
      {"a token file without a token",
       {"--address", "0.0.0.0", "--page-token", emptyToken.string()},
       1,
       "the page token cannot be used: " + emptyToken.string() + ": holds no token\n"},
      {"all addresses with a token",
       {"--address", "0.0.0.0", "--page-token", token.string()},
       -1,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceProgram service(c.arguments, folder.path());
    if (c.exitStatus < 0) {
      EXPECT_TRUE(service.waitForOutput("Listening on 0.0.0.0:")) << service.errors();
      continue;
    }
    EXPECT_EQ(service.waitForExit(), c.exitStatus);
    EXPECT_EQ(service.errors(), c.error);
  }
}

// The pages' TLS port: it takes a certificate and its key, and is named on start like the first.
TEST(ServiceProgram, ATlsPortNeedsACertificateAndItsKey) {
  TemporaryDirectory folder;
  const ThrowawayCertificate certificate(folder.path());
  const std::string together = "--tls-port, --tls-certificate and --tls-key go together\n";
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    int exitStatus;  // -1: still running
    std::string error;
  } cases[] = {
      {"a port alone", {"--tls-port", "0"}, 2, together},
      {"no key",
       {"--tls-port", "0", "--tls-certificate", certificate.certificate.string()},
       2,
       together},
      {"no port",
       {"--tls-certificate", certificate.certificate.string(), "--tls-key",
        certificate.key.string()},
       2,
       together},
      {"a key that is no key",
       {"--tls-port", "0", "--tls-certificate", certificate.certificate.string(), "--tls-key",
        certificate.certificate.string()},
       1,
       "TLS cannot be used: " + certificate.certificate.string() + ": no private key: "},
      {"all three",
       {"--tls-port", "0", "--tls-certificate", certificate.certificate.string(), "--tls-key",
        certificate.key.string(), "--stale-after", "7", "--allow-plain-http"},
       -1,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceProgram service(c.arguments, folder.path());
    if (c.exitStatus < 0) {
      const auto first = service.waitForOutput(" with policy assess\n");
      ASSERT_TRUE(first) << service.errors();
      EXPECT_TRUE(service.waitForOutput(" with TLS for the pages\n", *first)) << service.output();
      EXPECT_EQ(lines(service.output())[1].rfind("Listening on 127.0.0.1:", 0), 0u)
          << service.output();
      continue;
    }
    EXPECT_EQ(service.waitForExit(), c.exitStatus);
    EXPECT_EQ(service.errors().substr(0, c.error.size()), c.error);
  }
}

// Reports from the fleet's networks only; this machine is always one of them.
TEST(ServiceProgram, SubmitFromNamesTheNetworksReportsComeFrom) {
  TemporaryDirectory folder;
  {
    ServiceProgram refused({"--submit-from", "10.0.0.0/8,10.300.0.0/16"}, folder.path());
    EXPECT_EQ(refused.waitForExit(), 2);
    EXPECT_TRUE(refused.errors().starts_with(
        "--submit-from: \"10.300.0.0/16\" is no network such as 10.0.0.0/8\n"))
        << refused.errors();
  }
  ServiceProgram service({"--submit-from", "192.0.2.0/24"}, folder.path());
  ASSERT_NE(service.port(), 0) << service.errors();
  EXPECT_EQ(judgedBy(service), "Judged by Veltrane bundled rules 1.1 of 2027-01-04.");
}

// Reports made to cost the service what no real report costs: each is refused, and the service
// goes on answering.
HttpAnswer submitted(ServiceProgram& service, const std::string& report) {
  return exchangeHttp(service.port(), submissionRequestFor(report, "127.0.0.1", "/qdppost.php"));
}

TEST(ServiceProgram, AReportNestedTenThousandsOfLevelsDeepIsRefused400AndTheServiceGoesOn) {
  TemporaryDirectory folder;
  ServiceProgram service({}, folder.path());
  ASSERT_NE(service.port(), 0) << service.errors();

  // The property tree's reader used to run out of stack some 22,000 levels down.
  const HttpAnswer answer = submitted(service, "<Report>" + nestedElements(24000) + "</Report>");

  EXPECT_EQ(answer.status, 400u);
  EXPECT_EQ(answer.body, "the report nests its elements deeper than 1002 levels (line 1)\n");
  EXPECT_EQ(submitted(service, kReport).status, 200u);
  EXPECT_FALSE(service.waitForExit(std::chrono::seconds(0))) << service.errors();
}

TEST(ServiceProgram, AReportOfMillionsOfElementsIsRefused413WithoutTheMemoryItsTreeWouldTake) {
  TemporaryDirectory folder;
  ServiceProgram service({}, folder.path());
  ASSERT_NE(service.port(), 0) << service.errors();
  std::string report = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Report>";
  for (int element = 0; element < 1970000; ++element) report += "<a>x</a>";
  report += "</Report>\n";

  const HttpAnswer answer = submitted(service, report);

  EXPECT_EQ(answer.status, 413u);
  EXPECT_EQ(answer.body, "the report holds more than 100000 elements (line 2)\n");
  // Its tree took about a gigabyte; the request itself, read whole, takes 16 MB. Under
  // AddressSanitizer the sanitizer's own shadow and held-back blocks add to that, so the bound is
  // the plain build's to prove.
  const auto peak = service.peakResidentKb();
  ASSERT_TRUE(peak);
#ifndef __SANITIZE_ADDRESS__
  EXPECT_LT(*peak, 100u * 1024) << "kB at the peak";
#endif
  EXPECT_EQ(submitted(service, kReport).status, 200u);
}

// Out of file descriptors, accepting fails until connections close; it must start again then.
TEST(ServiceProgram, AcceptingGoesOnOnceDescriptorsAreFreeAgainAndTheFailureIsLoggedOnce) {
#ifdef __SANITIZE_ADDRESS__
  // The sanitizers check memory through a pipe of their own, which a process out of descriptors
  // cannot open: they then report a fault that is not there.
  GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
  TemporaryDirectory folder;
  std::future<HttpAnswer> submission;
  // One loop, whose descriptors the limit leaves room for whatever the machine's cores.
  ServiceProgram service({"--max-connections", "1024", "--connection-threads", "1"}, folder.path(),
                         32);
  ASSERT_NE(service.port(), 0) << service.errors();
  {
    boost::asio::io_context context;
    std::vector<boost::asio::ip::tcp::socket> idle;
    for (int i = 0; i < 40; ++i) {
      idle.emplace_back(context).connect(boost::asio::ip::tcp::endpoint(
          boost::asio::ip::make_address("127.0.0.1"), service.port()));
    }
    EXPECT_TRUE(
        service.waitForOutput("accepting failed: Too many open files", 0, std::chrono::seconds(2)))
        << service.output();
  }

  submission = std::async(std::launch::async, [&] {
    return exchangeHttp(service.port(), submissionRequestFor(kReport, "127.0.0.1", "/qdppost.php"));
  });
  ASSERT_EQ(submission.wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "no answer once the idle connections closed";
  EXPECT_EQ(submission.get().status, 200u);
  const std::string output = service.output();
  EXPECT_EQ(output.find("accepting failed"), output.rfind("accepting failed")) << output;
  EXPECT_NE(output.find("accepting again\n"), std::string::npos) << output;
}

}  // namespace
