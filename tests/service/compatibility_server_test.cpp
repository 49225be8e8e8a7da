#include <sstream>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <gtest/gtest.h>

#include "assessment/submission_client.h"
#include "tests/support/running_compatibility_server.h"
#include "tests/support/scoped_working_directory.h"
#include "tests/support/temporary_directory.h"

namespace {

using namespace std::chrono_literals;
using boost::property_tree::ptree;

constexpr const char* kReport =
    "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\n"
    "<Report>\n"
    "    <sfdc><Account><AccountId>0015</AccountId></Account></sfdc>\n"
    "    <CPU_Information>\n"
    "        <CPU id=\"1\">\n"
    "            <CpuWidth>64</CpuWidth>\n"
    "            <Name>Processeur \xE9quip\xE9</Name>\n"
    "            <VmxSupport>1</VmxSupport>\n"
    "        </CPU>\n"
    "    </CPU_Information>\n"
    "    <NetworkAdapter_Information>\n"
    "        <NetworkAdapter id=\"1\"><Description>Wired</Description>"
    "<Vendor_Id>8086</Vendor_Id></NetworkAdapter>\n"
    "        <NetworkAdapter id=\"2\"><Description>Wireless</Description>"
    "<Vendor_Id>168c</Vendor_Id></NetworkAdapter>\n"
    "    </NetworkAdapter_Information>\n"
    "</Report>\n";

class CompatibilityServerTest : public ::testing::Test {
 protected:
  std::uint32_t submit(AnswerPolicy policy, const std::string& requestPath = "/qdppost.php",
                       const SubmissionTimeLimits& limits = {10s, 60s}) {
    RunningCompatibilityServer server(policy);
    boost::asio::io_context eventLoop;
    SubmissionClient client("./results.xml", eventLoop, server.url(), requestPath, limits);
    eventLoop.run();
    return client.statusCode();
  }

  std::string answer() const {
    boost::filesystem::ifstream in(folder_.path() / "response.xml", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  ptree parsedAnswer() const {
    std::istringstream in(answer());
    ptree response;
    boost::property_tree::read_xml(in, response);
    return response;
  }

  TemporaryDirectory folder_;
  ScopedWorkingDirectory workingDirectory_{folder_.path()};
};

TEST_F(CompatibilityServerTest, AnswersAReportWithItsCompatibilityResponse) {
  folder_.writeFile("results.xml", kReport);

  ASSERT_EQ(submit(AnswerPolicy::assess), 200u);

  const ptree response = parsedAnswer();
  EXPECT_EQ(response.get<std::string>("TavloReadyReport.<xmlattr>.version"), "3.0.0");
  EXPECT_EQ(response.get<std::string>("TavloReadyReport.CPU.TavloCompatibility.<xmlattr>.status"),
            "yes");
  EXPECT_EQ(response.get<std::string>("TavloReadyReport.CPU.Processor.Device.Description"),
            "Processeur \xC3\xA9quip\xC3\xA9");
  std::vector<std::string> adapters;
  for (const auto& [name, device] : response.get_child("TavloReadyReport.Network.Ethernet")) {
    if (name == "Device") adapters.push_back(device.get<std::string>("Description"));
  }
  EXPECT_EQ(adapters, (std::vector<std::string>{"Wired", "Wireless"}));
  EXPECT_EQ(
      response.get<std::string>("TavloReadyReport.Overall.TavloCompatibility.<xmlattr>.status"),
      "unknown");
  EXPECT_EQ(response.get_child("TavloReadyReport.Links").count("Link"), 3u);
  // The rules that judged, for people and for programs.
  EXPECT_EQ(response.get<std::string>("TavloReadyReport.Overall.Note"),
            "Please check with support: Memory, Network. Judged by Veltrane bundled rules 1.1 of "
            "2027-01-04.");
  EXPECT_EQ(response.get<std::string>("TavloReadyReport.Rules"), "Veltrane bundled rules");
  EXPECT_EQ(response.get<std::string>("TavloReadyReport.Rules.<xmlattr>.version"), "1.1");
  EXPECT_EQ(response.get<std::string>("TavloReadyReport.Rules.<xmlattr>.date"), "2027-01-04");
}

// The answers the bundled rules give to the recorded machines' reports, held byte for byte; a
// change of the rules renews them, each change reviewed.
TEST_F(CompatibilityServerTest, RecordedReportsGetTheirRecordedAnswers) {
  for (const char* machine : {"desktop", "failing_machine", "virtual_machine"}) {
    SCOPED_TRACE(machine);
    const boost::filesystem::path reports = boost::filesystem::path(RVB_TEST_DATA) / "reports";
    boost::filesystem::copy_file(reports / (std::string(machine) + ".xml"),
                                 folder_.path() / "results.xml",
                                 boost::filesystem::copy_options::overwrite_existing);

    ASSERT_EQ(submit(AnswerPolicy::assess), 200u);

    boost::filesystem::ifstream recorded(reports / (std::string(machine) + ".response.xml"),
                                         std::ios::binary);
    EXPECT_EQ(answer(), std::string(std::istreambuf_iterator<char>(recorded), {}));
  }
}

TEST_F(CompatibilityServerTest, UpgradePolicyClaimsANewerServer) {
  folder_.writeFile("results.xml", kReport);

  ASSERT_EQ(submit(AnswerPolicy::upgrade), 200u);

  EXPECT_EQ(parsedAnswer().get<std::string>("TavloReadyReport.<xmlattr>.version"), "99.0.0");
}

TEST_F(CompatibilityServerTest, RefusesWhatItCannotAssess) {
  const struct {
    const char* name;
    AnswerPolicy policy;
    const char* report;
    const char* requestPath;
    std::uint32_t status;
  } cases[] = {
      {"not-found policy", AnswerPolicy::notFound, kReport, "/qdppost.php", 404},
      {"other path", AnswerPolicy::assess, kReport, "/other.php", 404},
      {"empty report", AnswerPolicy::assess, "", "/qdppost.php", 400},
      {"report not well-formed", AnswerPolicy::assess, "<Report>", "/qdppost.php", 400},
      {"other root element", AnswerPolicy::assess, "<Other/>", "/qdppost.php", 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.writeFile("results.xml", c.report);

    EXPECT_EQ(submit(c.policy, c.requestPath), c.status);
    EXPECT_EQ(answer(), "");
  }
}

TEST_F(CompatibilityServerTest, MalformedPolicyAnswersBrokenXml) {
  folder_.writeFile("results.xml", kReport);

  ASSERT_EQ(submit(AnswerPolicy::malformed), 200u);

  EXPECT_EQ(answer(), "<TavloReadyReport version=\"3.0.0\"><Overall>");
}

TEST_F(CompatibilityServerTest, SilentPolicyNeverAnswers) {
  folder_.writeFile("results.xml", kReport);

  EXPECT_EQ(submit(AnswerPolicy::silent, "/qdppost.php", {200ms, 60s}), 0u);
  EXPECT_EQ(answer(), "");
}

}  // namespace
