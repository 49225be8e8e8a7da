#include "service/report_part.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/trim.hpp>

#include "service/request_refused.h"

namespace {

constexpr unsigned kBadRequest = 400;
constexpr const char* kCrLf = "\r\n";

std::string boundaryOf(const std::string& contentType) {
  const std::string lower = boost::algorithm::to_lower_copy(contentType);
  if (!boost::algorithm::starts_with(lower, "multipart/form-data")) {
    throw RequestRefused(kBadRequest, "Content-Type is not multipart/form-data");
  }
  const auto parameter = lower.find("boundary=");
  if (parameter == std::string::npos) {
    throw RequestRefused(kBadRequest, "Content-Type names no boundary");
  }
  std::string boundary = contentType.substr(parameter + 9);
  boundary = boundary.substr(0, boundary.find(';'));
  boost::algorithm::trim(boundary);
  if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"') {
    boundary = boundary.substr(1, boundary.size() - 2);
  }
  if (boundary.empty()) throw RequestRefused(kBadRequest, "the boundary is empty");
  return boundary;
}

bool namesResultsField(const std::string& partHeader) {
  const std::string lower = boost::algorithm::to_lower_copy(partHeader);
  const auto disposition = lower.find("content-disposition:");
  if (disposition == std::string::npos) return false;
  const std::string line = lower.substr(disposition, lower.find(kCrLf, disposition) - disposition);
  return line.find("form-data") != std::string::npos &&
         line.find("name=\"results\"") != std::string::npos;
}

}  // namespace

std::string extractReportPart(const std::string& contentType, const std::string& body) {
  const std::string delimiter = "--" + boundaryOf(contentType);
  const std::string opening = delimiter + kCrLf;
  const std::string closing = kCrLf + delimiter + "--" + kCrLf;
  if (!boost::algorithm::starts_with(body, opening)) {
    throw RequestRefused(kBadRequest, "the body does not open with the boundary");
  }
  if (body.size() < opening.size() + closing.size() ||
      !boost::algorithm::ends_with(body, closing)) {
    throw RequestRefused(kBadRequest, "the body does not end with the closing boundary");
  }
  const std::size_t contentEnd = body.size() - closing.size();
  const auto headerEnd = body.find("\r\n\r\n", opening.size());
  if (headerEnd == std::string::npos || headerEnd + 4 > contentEnd) {
    throw RequestRefused(kBadRequest, "the part header does not end with an empty line");
  }
  if (!namesResultsField(body.substr(opening.size(), headerEnd + 2 - opening.size()))) {
    throw RequestRefused(kBadRequest, "the part is not the form field \"results\"");
  }
  const std::size_t contentStart = headerEnd + 4;
  const std::string content = body.substr(contentStart, contentEnd - contentStart);
  if (content.find(kCrLf + delimiter) != std::string::npos) {
    throw RequestRefused(kBadRequest, "the body holds more than one part");
  }
  return content;
}
