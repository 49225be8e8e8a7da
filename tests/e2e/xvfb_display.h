#pragma once

#include <map>
#include <memory>
#include <optional>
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

  // The environment of a desktop session on this display, with `changes` made to it: this
  // display and its cookie, no other display and no window platform chosen in advance. A nullopt
  // value removes the variable.
  std::map<std::string, std::optional<std::string>> session(
      const std::map<std::string, std::optional<std::string>>& changes = {}) const {
    std::map<std::string, std::optional<std::string>> environment = {
        {"DISPLAY", name_},
        {"XAUTHORITY", authorityFile().string()},
        {"QT_QPA_PLATFORM", std::nullopt},
        {"WAYLAND_DISPLAY", std::nullopt},
        {"XDG_SESSION_TYPE", std::nullopt}};
    for (const auto& [name, value] : changes) environment[name] = value;
    return environment;
  }

 private:
  TemporaryDirectory folder_;
  std::unique_ptr<BackgroundProcess> server_;
  std::string name_;
};
