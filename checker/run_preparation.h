#pragma once

#include <variant>

#include <boost/filesystem/path.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "assessment/status_callbacks.h"
#include "checker/command_line.h"

using AssessmentFunction = boost::function<void()>;

// What the driver owns for the whole run and the assessment function refers to: it writes
// `reportPath` and calls whatever the two handles hold when it runs.
struct RunHandles {
  boost::filesystem::path& reportPath;
  boost::shared_ptr<StatusCallback>& statusCallback;
  boost::shared_ptr<ProgressCallback>& progressCallback;
};

// The assessment function, or the exit status that ends the run early.
using PreparationOutcome = std::variant<AssessmentFunction, int>;

using RunPreparation =
    boost::function<PreparationOutcome(const RunConfiguration&, const RunHandles&)>;

// Prepares this run: yields the assessment function bound to `configuration` and `handles`,
// or the exit status that ends the run.
PreparationOutcome prepareRun(const RunConfiguration& configuration, const RunHandles& handles);
