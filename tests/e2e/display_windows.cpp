/*
 * Runs xdotool as a child process and turns its printed text into window places. Both the search
 * and the key press go through xdotool(), which adds the time limit and the display's credentials.
 */
#include "tests/e2e/display_windows.h"

#include <cstdlib>
#include <sstream>

namespace {

const char kTimeout[] = "/usr/bin/timeout";
const char kXdotool[] = "/usr/bin/xdotool";

}  // namespace

ProgramResult DisplayWindows::xdotool(std::vector<std::string> arguments) const {
  arguments.insert(arguments.begin(), {"60", kXdotool});
  return runProgram(
      kTimeout, arguments, "/",
      {{"DISPLAY", display_.name()}, {"XAUTHORITY", display_.authorityFile().string()}});
}

std::vector<WindowPlace> DisplayWindows::visible(const std::string& title) const {
  std::vector<WindowPlace> windows;
  // The anchors demand the whole title, which xdotool reads as a regular expression. No match
  // prints no ids and gives an empty list.
  std::istringstream ids(xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}).out);
  for (std::string id; std::getline(ids, id);) {
    WindowPlace window{id};
    // A window that closes between the two calls stays listed, with zeros for its place.
    std::istringstream geometry(xdotool({"getwindowgeometry", "--shell", id}).out);
    for (std::string line; std::getline(geometry, line);) {
      const auto equals = line.find('=');
      if (equals == std::string::npos) continue;
      const std::string name = line.substr(0, equals);
      const int value = std::atoi(line.c_str() + equals + 1);
      if (name == "X") window.x = value;
      if (name == "Y") window.y = value;
      if (name == "WIDTH") window.width = value;
      if (name == "HEIGHT") window.height = value;
    }
    windows.push_back(window);
  }
  return windows;
}

void DisplayWindows::pressReturn(const WindowPlace& window) const {
  // --sync waits for the focus, so the key does not reach another window.
  xdotool({"windowfocus", "--sync", window.id, "key", "Return"});
}
