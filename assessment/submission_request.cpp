#include "assessment/submission_request.h"

#include <optional>
#include <string_view>

#include "platform/regular_file.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr char kCr = '\r';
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
// with the same bytes as one written here. The read that meets the end of the file still
// yields its line, even an empty one, so the report's bytes are followed by one more LF.
std::size_t reportLinesSize(std::string_view report) {
  std::size_t droppedCrs = 0;
  for (std::size_t found = report.find(kCrLf); found != std::string_view::npos;
       found = report.find(kCrLf, found + kCrLf.size())) {
    ++droppedCrs;
  }
  return report.size() - droppedCrs + 1;
}

void appendReportLines(std::string& body, std::string_view report) {
  std::size_t start = 0;
  for (std::size_t end = report.find(kLf); end != std::string_view::npos;
       start = end + 1, end = report.find(kLf, start)) {
    const bool crBefore = end > start && report[end - 1] == kCr;
    body.append(report.substr(start, end - start - (crBefore ? 1 : 0)));
    body += kLf;
  }
  body.append(report.substr(start));
  body += kLf;
}

}  // namespace

std::string submissionRequest(const boost::filesystem::path& reportPath, const std::string& server,
                              const std::string& requestPath) {
  // Only a regular file counts as a report that can be opened: a folder cannot be read, a pipe
  // could hold the run for ever and a device could never end.
  const std::optional<std::string> report = readRegularFile(reportPath.string());
  return submissionRequestFor(report ? std::optional<std::string_view>(*report) : std::nullopt,
                              server, requestPath);
}

std::string submissionRequestFor(std::optional<std::string_view> report, const std::string& server,
                                 const std::string& requestPath) {
  std::string partHeader;
  partHeader.append("--").append(kBoundary).append(kCrLf);
  partHeader.append("Content-Disposition: form-data; name=\"")
      .append(kFieldName)
      .append("\"; filename=\"")
      .append(kAnnouncedFileName)
      .append("\"")
      .append(kCrLf);
  partHeader.append("Content-Type: ").append(kPartContentType).append(kCrLf).append(kCrLf);
  std::string partEnd;
  partEnd.append(kCrLf).append("--").append(kBoundary).append("--").append(kCrLf);
  const std::size_t contentLength =
      partHeader.size() + (report ? reportLinesSize(*report) : 0) + partEnd.size();

  std::string request;
  request.append("POST ").append(requestPath).append(" HTTP/1.0").append(kCrLf);
  request.append("HOST: ").append(server).append(kCrLf);
  request.append("User-Agent: ")
      .append(kUserAgentProduct)
      .append(kUserAgentSeparator)
      .append(kUserAgentVersion)
      .append(kCrLf);
  request.append("Content-Type: multipart/form-data; boundary=").append(kBoundary).append(kCrLf);
  request.append("Connection: ").append(kConnection).append(kCrLf);
  request.append("Accept: ").append(kAccept).append(kCrLf);
  request.append("Content-Length: ").append(std::to_string(contentLength)).append(kCrLf);
  request.append(kCrLf);
  // The body goes straight behind the header: the report is held once more, not thrice.
  request.reserve(request.size() + contentLength);
  request += partHeader;
  if (report) appendReportLines(request, *report);
  request += partEnd;
  return request;
}
