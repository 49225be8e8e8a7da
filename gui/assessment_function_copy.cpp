#include "gui/assessment_function_copy.h"

MAssessFunction::MAssessFunction(const boost::function<void()>& fn)
    : _fn(std::make_unique<boost::function<void()>>(fn)) {}

void MAssessFunction::run() {
  if (_fn && !_fn->empty()) (*_fn)();
}
