#pragma once

#include <string>

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include "assessment/assessment_controller.h"
#include "assessment/status_callbacks.h"

// The whole assessment. With `load` "NA" it runs every collector of `controller`, has it
// write the report with the salesforce file `salesforceIdPath` and sets `reportPath` to the
// report; otherwise it sets `reportPath` to `load` and inspects nothing. Then it posts the
// report to `url`, tells `statusCallback` (when it holds one) "Sending results\n", stores the
// answer in "./response.xml", and shows the information message when the status is not 200.
// A report that cannot be written is told on standard error, nothing is sent, `reportPath`
// stays empty and "./response.xml" is emptied.
void assessAndSubmit(boost::shared_ptr<AssessmentController> controller,
                     const boost::filesystem::path& salesforceIdPath,
                     boost::filesystem::path& reportPath,
                     const boost::shared_ptr<StatusCallback>& statusCallback,
                     const boost::shared_ptr<ProgressCallback>& progressCallback,
                     const std::string& url, const std::string& load);
