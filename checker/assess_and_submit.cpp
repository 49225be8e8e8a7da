#include "checker/assess_and_submit.h"

#include <exception>
#include <iostream>

#include <boost/asio/io_context.hpp>

#include "assessment/response_file.h"
#include "assessment/submission_client.h"
#include "checker/command_line.h"
#include "checker/messages.h"
#include "platform/information_message.h"

namespace {

constexpr const char* kRequestPath = "/qdppost.php";
constexpr const char* kSendingNotice = "Sending results\n";
constexpr const char* kServerUnreachable =
    "Veltrane Enterprise Check server can not be reached at this time, please contact your "
    "Quillon sales/support and forward results.xml (in same directory as Rvb_Check.exe)";

}  // namespace

void assessAndSubmit(boost::shared_ptr<AssessmentController> controller,
                     const boost::filesystem::path& salesforceIdPath,
                     boost::filesystem::path& reportPath,
                     const boost::shared_ptr<StatusCallback>& statusCallback,
                     const boost::shared_ptr<ProgressCallback>& progressCallback,
                     const std::string& url, const std::string& load) {
  if (load == kNoFile) {
    controller->runTasks(statusCallback ? *statusCallback : StatusCallback(),
                         progressCallback ? *progressCallback : ProgressCallback());
    controller->setSalesforceIdFile(salesforceIdPath.string());
    try {
      reportPath = controller->writeReport();
    } catch (const std::exception& error) {
      // Without a report there is nothing to send; the user hears why instead of a crash. The
      // earlier answer goes, so the window does not show it as this run's verdict. No server
      // was asked, so the message that blames it stays away.
      std::cerr << "Unable to write the report: " << error.what() << std::endl;
      emptyResponseFile();
      return;
    }
  } else {
    reportPath.clear();
    reportPath = load;
  }

  boost::asio::io_context eventLoop;
  SubmissionClient client(reportPath, eventLoop, url, kRequestPath);
  if (statusCallback) (*statusCallback)(kSendingNotice);
  eventLoop.run();

  if (client.statusCode() != SubmissionClient::kStatusOk) {
    platform::showInformationMessage(kMessageTitle, kServerUnreachable);
  }
}
