/*
 * Drives assessAndSubmit from start to finish inside a temporary folder, with scripted local HTTP
 * servers as the receiving side. The fixture makes that folder the working directory, so relative
 * names such as ./sfdc.xml, results.xml and response.xml resolve there. A test prepares its
 * server, files and optional callbacks, then calls run(), and afterwards inspects the captured
 * output, the recorded callback values, the files and the requests the server received.
 */
#include "checker/assess_and_submit.h"

#include <cstdint>
#include <iostream>
#include <string>
#include <tuple>
#include <vector>

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include "tests/support/refusing_port.h"
#include "tests/support/scoped_working_directory.h"
#include "tests/support/scripted_http_server.h"
#include "tests/support/temporary_directory.h"

namespace {

using Progress = std::tuple<std::int32_t, std::int32_t, std::int32_t>;

// Compared with the whole of stderr, so an extra line or a second copy of the message fails the
// test too.
constexpr const char* kUnreachableMessage =
    "Veltrane Platform Check : Veltrane Enterprise Check server can not be reached at this "
    "time, please contact your Quillon sales/support and forward results.xml (in same directory "
    "as Rvb_Check.exe)\n";

// Leaves one instance with one property and counts its runs.
class ProbeCollector : public SystemInformationCollector {
 public:
  ProbeCollector() : SystemInformationCollector("Probe_Information", "Probe") {}
  bool collect() override {
    ++runs;
    // The same collector runs again when a test calls run() in a loop, so results start afresh and
    // the report holds a single Answer.
    resetResults();
    auto instance = boost::make_shared<PropertyMap>();
    (*instance)["Answer"] = WMIValues{"42", ""};
    results()->push_back(instance);
    return true;
  }
  void print() override { printInstances(std::cout, {"Answer"}); }
  int runs = 0;
};

// The content of the one form part of a posted request.
std::string postedPart(const std::string& request) {
  // The first blank line ends the HTTP headers and the second ends the headers of the form part;
  // adding 4 steps over the "\r\n\r\n" itself. The line break before the closing boundary belongs
  // to the boundary, so it is cut off. All three marks must be present in the request.
  const auto bodyStart = request.find("\r\n\r\n") + 4;
  const auto contentStart = request.find("\r\n\r\n", bodyStart) + 4;
  const auto closing = request.rfind("\r\n--ZZ-------XX--\r\n");
  return request.substr(contentStart, closing - contentStart);
}

class AssessAndSubmitTest : public ::testing::Test {
 protected:
  AssessAndSubmitTest() {
    folder_.writeFile("sfdc.xml", "<Account><AccountId>0015</AccountId></Account>\n");
    controller_->addTask(probe_);
  }

  // With load left at "NA" the collectors run and a new report is made; a path sends that saved
  // file instead. Each call replaces out_ and err_, whereas the recorded callback values pile up.
  void run(const std::string& url, const std::string& load = "NA") {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    assessAndSubmit(controller_, "./sfdc.xml", reportPath_, statusCallback_, progressCallback_, url,
                    load);
    out_ = testing::internal::GetCapturedStdout();
    err_ = testing::internal::GetCapturedStderr();
  }

  // Without this call both callback pointers stay null, which is the case the test without a
  // status callback relies on.
  void installCallbacks() {
    statusCallback_ = boost::make_shared<StatusCallback>(
        [this](const std::string& text) { statusTexts_.push_back(text); });
    progressCallback_ = boost::make_shared<ProgressCallback>([this](const std::int32_t& total,
                                                                    const std::int32_t& failed,
                                                                    const std::int32_t& succeeded) {
      progress_.emplace_back(total, failed, succeeded);
    });
  }

  // Reads bytes unchanged, so line ends can be compared with what was posted. A file that is
  // absent or cannot be opened gives an empty string, just like an empty file.
  std::string readFile(const std::string& name) const {
    boost::filesystem::ifstream in(folder_.path() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  TemporaryDirectory folder_;
  // Must follow folder_, whose path it needs. Destruction runs in reverse, so the working
  // directory is restored before the folder goes away.
  ScopedWorkingDirectory workingDirectory_{folder_.path()};
  boost::shared_ptr<ProbeCollector> probe_ = boost::make_shared<ProbeCollector>();
  boost::shared_ptr<AssessmentController> controller_ = boost::make_shared<AssessmentController>();
  boost::filesystem::path reportPath_;
  boost::shared_ptr<StatusCallback> statusCallback_;
  boost::shared_ptr<ProgressCallback> progressCallback_;
  std::vector<std::string> statusTexts_;
  std::vector<Progress> progress_;
  std::string out_;
  std::string err_;
};

TEST_F(AssessAndSubmitTest, InspectsWritesAndPostsTheReport) {
  ScriptedHttpServer server({sendBytes("HTTP/1.0 200 OK\r\n\r\n<answer/>")});
  installCallbacks();

  run(server.url());

  EXPECT_EQ(probe_->runs, 1);
  // The empty text comes after the last collector and before sending starts.
  EXPECT_EQ(statusTexts_, (std::vector<std::string>{"[OK] Probe", "", "Sending results\n"}));
  EXPECT_EQ(progress_, (std::vector<Progress>{{1, 0, 1}}));
  EXPECT_EQ(reportPath_, "./results.xml");
  const std::string report = readFile("results.xml");
  EXPECT_NE(report.find("<AccountId>0015</AccountId>"), std::string::npos);
  EXPECT_NE(report.find("<Answer>42</Answer>"), std::string::npos);
  ASSERT_EQ(server.requests().size(), 1u);
  // The form part carries one newline more than the file on disk.
  EXPECT_EQ(postedPart(server.requests()[0]), report + "\n");
  EXPECT_EQ(readFile("response.xml"), "<answer/>");
  EXPECT_EQ(out_, "");
  EXPECT_EQ(err_, "");
}

TEST_F(AssessAndSubmitTest, LoadPostsTheSavedReportUnchangedWithoutInspecting) {
  ScriptedHttpServer server({sendBytes("HTTP/1.0 200 OK\r\n\r\n<answer/>")});
  installCallbacks();
  // The indentation and final newline would reveal a report that was parsed and written anew, and
  // the file name contains a space.
  const std::string saved = "<Report>\n    <Saved>earlier run</Saved>\n</Report>\n";
  folder_.writeFile("saved report.xml", saved);

  run(server.url(), "./saved report.xml");

  EXPECT_EQ(probe_->runs, 0);
  EXPECT_EQ(statusTexts_, (std::vector<std::string>{"Sending results\n"}));
  EXPECT_TRUE(progress_.empty());
  EXPECT_EQ(reportPath_, "./saved report.xml");
  EXPECT_FALSE(boost::filesystem::exists(folder_.path() / "results.xml"));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(postedPart(server.requests()[0]), saved + "\n");
  EXPECT_EQ(readFile("saved report.xml"), saved);
  EXPECT_EQ(err_, "");
}

TEST_F(AssessAndSubmitTest, SaysNothingWithoutAStatusCallback) {
  ScriptedHttpServer server({sendBytes("HTTP/1.0 200 OK\r\n\r\n<answer/>")});

  run(server.url());

  EXPECT_EQ(probe_->runs, 1);
  EXPECT_EQ(out_, "");
  EXPECT_EQ(err_, "");
  EXPECT_EQ(readFile("response.xml"), "<answer/>");
}

TEST_F(AssessAndSubmitTest, ShowsTheInformationMessageWhenNoWholeAnswerIsStored) {
  ScriptedHttpServer notFound({sendBytes("HTTP/1.0 404 Not Found\r\n\r\nmissing")});
  // Announces 40 bytes but delivers the 4 of "<ans", so the answer arrives incomplete despite its
  // 200 status.
  ScriptedHttpServer cutShort({sendBytes("HTTP/1.0 200 OK\r\nContent-Length: 40\r\n\r\n<ans")});
  RefusingPort closedPort;
  const struct {
    const char* name;
    std::string url;
  } cases[] = {
      {"404 not found", notFound.url()},
      {"answer cut short", cutShort.url()},
      {"nothing listening", closedPort.url()},
  };
  installCallbacks();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Restored for each case, so that the empty read below proves this run discarded the old
    // answer and not an earlier one.
    folder_.writeFile("response.xml", "<older answer/>");

    run(c.url);

    EXPECT_EQ(err_, kUnreachableMessage);
    EXPECT_EQ(readFile("response.xml"), "");
    EXPECT_EQ(reportPath_, "./results.xml");
  }
}

TEST_F(AssessAndSubmitTest, ShowsTheInformationMessageWhenTheAnswerCannotBeStored) {
  ScriptedHttpServer server({sendBytes("HTTP/1.0 200 OK\r\n\r\n<answer/>")});
  // A directory under this name keeps a file from being opened there, while the report can still
  // be posted.
  boost::filesystem::create_directory(folder_.path() / "response.xml");

  run(server.url());

  EXPECT_EQ(err_, kUnreachableMessage);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(AssessAndSubmitTest, ReportThatCannotBeWrittenSendsNothingAndLeavesNoAnswer) {
  ScriptedHttpServer server({sendBytes("HTTP/1.0 200 OK\r\n\r\n<answer/>")});
  // Blocks the report in the same way, this time before anything can be sent.
  boost::filesystem::create_directory(folder_.path() / "results.xml");
  folder_.writeFile("response.xml", "<older answer/>");

  run(server.url());

  // One line that says why; nothing was sent, so no message blames the server.
  EXPECT_EQ(err_.rfind("Unable to write the report: ", 0), 0u) << err_;
  // The first newline is also the last character, so there is exactly one line.
  EXPECT_EQ(err_.find('\n'), err_.size() - 1) << err_;
  EXPECT_TRUE(reportPath_.empty());
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(readFile("response.xml"), "");
}

}  // namespace
