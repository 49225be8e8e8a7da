#include "service/submission_answer.h"

#include <sstream>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "service/compatibility_assessment.h"
#include "service/report_part.h"
#include "service/report_screening.h"
#include "service/request_refused.h"
#include "service/response_document.h"

namespace {

constexpr unsigned kBadRequest = 400;

}  // namespace

ReportRecord answerSubmission(const std::string& contentType, const std::string& body,
                              const std::string& serverVersion, const CompatibilityRules& rules) {
  std::string part = extractReportPart(contentType, body);
  std::istringstream report(screenedReportText(part));
  boost::property_tree::ptree tree;
  try {
    boost::property_tree::read_xml(report, tree);
  } catch (const boost::property_tree::xml_parser_error& error) {
    throw RequestRefused(kBadRequest,
                         std::string("the report is not well-formed XML: ") + error.what());
  }
  if (tree.size() != 1 || tree.begin()->first != "Report") {
    throw RequestRefused(kBadRequest, "the report's root element is not \"Report\"");
  }
  const CompatibilityAssessment assessment = assessReport(tree, rules);
  return recordOf(tree, std::move(part), assessment,
                  writeResponseDocument(assessment, serverVersion));
}
