#pragma once

#include <string>

#include "service/compatibility_rules.h"
#include "service/report_record.h"

// The compatibility response to one posted report and the record to keep of it: checks the
// multipart framing, screens the report (screenedReportText), parses it (root element "Report")
// and judges it by `rules`. Throws RequestRefused (400) when the framing is wrong or the report
// is not a well-formed report document, and what screening throws.
ReportRecord answerSubmission(const std::string& contentType, const std::string& body,
                              const std::string& serverVersion, const CompatibilityRules& rules);
