#include "checker/run_preparation.h"

namespace {

void inspectNothing() {}

}  // namespace

PreparationOutcome prepareRun(const RunConfiguration&, const RunHandles&) {
  // The inspection is not wired in yet: the run goes through every step without a report.
  return AssessmentFunction(&inspectNothing);
}
