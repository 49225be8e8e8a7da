// The service program as an admin runs it: its rules file, read at the start and again on SIGHUP.
#include <signal.h>

#include <string>

#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem/fstream.hpp>

#include <gtest/gtest.h>

#include "assessment/submission_request.h"
#include "tests/service/service_program.h"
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
  return boost::algorithm::replace_first_copy(kPackagedRules, "version=\"1.0\" date",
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
  EXPECT_EQ(judgedBy(service), "Judged by Veltrane bundled rules 2.0 of 2026-12-18.");

  folder.writeFile("rules.xml", rulesOfVersion("2.1"));
  service.sendSignal(SIGHUP);
  const auto reloaded = service.waitForOutput("Rules reloaded: Veltrane bundled rules 2.1");
  ASSERT_TRUE(reloaded) << service.output();
  EXPECT_EQ(judgedBy(service), "Judged by Veltrane bundled rules 2.1 of 2026-12-18.");

  folder.writeFile("rules.xml", boost::algorithm::replace_first_copy(
                                    rulesOfVersion("2.2"), "verdict=\"next\"", "verdict=\"soon\""));
  service.sendSignal(SIGHUP);
  ASSERT_TRUE(service.waitForOutput(
      "Rules not reloaded, Veltrane bundled rules 2.1 of 2026-12-18 stay in force: " +
          rules.string() + ":",
      *reloaded))
      << service.output();
  EXPECT_NE(service.output().find("verdict \"soon\" is not one of yes, next, unknown, no"),
            std::string::npos);
  EXPECT_EQ(judgedBy(service), "Judged by Veltrane bundled rules 2.1 of 2026-12-18.");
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
       "Rules: Veltrane bundled rules 4.2 of 2026-12-18 from " + good.string() + "\n",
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

  EXPECT_EQ(judgedBy(service), "Judged by Veltrane bundled rules 1.0 of 2026-12-18.");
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
  EXPECT_EQ(judgedBy(service), "Judged by Veltrane bundled rules 1.0 of 2026-12-18.");
}

}  // namespace
