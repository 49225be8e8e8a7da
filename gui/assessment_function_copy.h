#pragma once

#include <memory>

#include <boost/function.hpp>

// The window's own copy of the caller's assessment function, so that nothing refers to the
// caller's object once the window has been built.
class AssessmentFunctionCopy {
 public:
  explicit AssessmentFunctionCopy(const boost::function<void()>& fn);

  // Calls the copy once; does nothing when the copy is empty.
  void run();

 private:
  std::unique_ptr<boost::function<void()>> _fn;
};
