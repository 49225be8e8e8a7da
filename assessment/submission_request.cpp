#include "assessment/submission_request.h"

#include <sstream>
#include <string>

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr char kLf = '\n';
constexpr const char* kBoundary = "ZZ-------XX";
constexpr const char* kFieldName = "results";
constexpr const char* kAnnouncedFileName = "results.xml";
constexpr const char* kPartContentType = "text/xml";
constexpr const char* kUserAgentProduct = "Kestrin";
constexpr const char* kUserAgentSeparator = "/";
constexpr const char* kUserAgentVersion = "0.1";
constexpr const char* kConnection = "close";
constexpr const char* kAccept = "application/xml,text/html,text/xml";

// Each report line goes out ended by a bare LF. A CR before the LF is dropped, as a text-mode
// read on the report's home platform would, so a saved report with CR LF line ends is sent
// with the same bytes as one written here.
void appendReportLines(std::ostream& body, const boost::filesystem::path& reportPath) {
  // Only a regular file counts as a report that can be opened: a folder opens here but cannot
  // be read, a pipe could hold the run for ever and a device could never end.
  boost::system::error_code ignored;
  if (!boost::filesystem::is_regular_file(reportPath, ignored)) return;
  boost::filesystem::ifstream report(reportPath);
  if (!report) return;
  std::string line;
  do {
    std::getline(report, line);
    if (!report.eof() && !line.empty() && line.back() == '\r') line.pop_back();
    body << line << kLf;
  } while (report.good());
}

}  // namespace

void writeSubmissionRequest(std::ostream& request, const boost::filesystem::path& reportPath,
                            const std::string& server, const std::string& requestPath) {
  std::ostringstream body;
  body << "--" << kBoundary << kCrLf;
  body << "Content-Disposition: form-data; name=\"" << kFieldName << "\"; filename=\""
       << kAnnouncedFileName << "\"" << kCrLf;
  body << "Content-Type: " << kPartContentType << kCrLf << kCrLf;
  appendReportLines(body, reportPath);
  body << kCrLf << "--" << kBoundary << "--" << kCrLf;
  const std::string content = body.str();

  request << "POST " << requestPath << " HTTP/1.0" << kCrLf;
  request << "HOST: " << server << kCrLf;
  request << "User-Agent: " << kUserAgentProduct << kUserAgentSeparator << kUserAgentVersion
          << kCrLf;
  request << "Content-Type: multipart/form-data; boundary=" << kBoundary << kCrLf;
  request << "Connection: " << kConnection << kCrLf;
  request << "Accept: " << kAccept << kCrLf;
  request << "Content-Length: " << std::to_string(content.size()) << kCrLf;
  request << kCrLf;
  request << content;
}
