#pragma once

#include <optional>
#include <string>

#include <boost/filesystem/path.hpp>
#include <boost/property_tree/ptree.hpp>

#include "assessment/assessment_controller.h"

// Copies the salesforce file, parsed and in the checker's code page, as the child "sfdc" of
// `report`; false when the file is missing or not well-formed XML, leaving `report` as it was.
bool addSalesforceId(boost::property_tree::ptree& report, const std::string& salesforceIdFile);

// Writes the report of `tasks` to `file`, with the salesforce file copied in when given.
// Throws the XML writer's error when the file cannot be written.
void writeResultsDocument(const boost::filesystem::path& file,
                          const AssessmentController::TaskList& tasks,
                          const std::optional<std::string>& salesforceIdFile);
