#pragma once

#include <memory>
#include <string>

#include <boost/filesystem/path.hpp>

#include "tests/e2e/background_process.h"
#include "tests/support/temporary_directory.h"

// A virtual X display of its own, on the first free display number, for as long as the
// object lives. Like a desktop's display it admits only clients that present its cookie.
// Throws std::runtime_error when the server does not come up.
class XvfbDisplay {
 public:
  XvfbDisplay();

  // The value for DISPLAY, for example ":3".
  const std::string& name() const { return name_; }
  // The value for XAUTHORITY: a file that holds the display's cookie.
  boost::filesystem::path authorityFile() const { return folder_.path() / "Xauthority"; }

 private:
  TemporaryDirectory folder_;
  std::unique_ptr<BackgroundProcess> server_;
  std::string name_;
};
