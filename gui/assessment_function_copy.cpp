/*
 * Holds a heap copy of the callable; run() tests it first because calling an empty boost::function
 * throws.
 */
#include "gui/assessment_function_copy.h"

AssessmentFunctionCopy::AssessmentFunctionCopy(const boost::function<void()>& fn)
    : _fn(std::make_unique<boost::function<void()>>(fn)) {}

void AssessmentFunctionCopy::run() {
  if (_fn && !_fn->empty()) (*_fn)();
}
