#pragma once

#include <memory>
#include <string>

#include "tests/e2e/background_process.h"

// A virtual X display of its own, on the first free display number, for as long as the
// object lives. Throws std::runtime_error when the server does not come up.
class XvfbDisplay {
 public:
  XvfbDisplay();

  // The value for DISPLAY, for example ":3".
  const std::string& name() const { return name_; }

 private:
  std::unique_ptr<BackgroundProcess> server_;
  std::string name_;
};
