#pragma once

#include <string>

// The compatibility response to one posted report: checks the multipart framing, parses the
// report (root element "Report") and judges it. Throws RequestRefused (400) when the framing
// is wrong or the report is not a well-formed report document.
std::string answerSubmission(const std::string& contentType, const std::string& body,
                             const std::string& serverVersion);
