#pragma once

#include <string>
#include <vector>

// What the user names on the launcher's command line, read as the checker reads its options:
// long names shortened to any prefix, short options grouped behind the switches -c and -h, a
// required value in the same word or the next, the optional values of -i and -l only in the same
// word, nothing after "--". The launcher's own --new-folder is taken out; every other word goes
// to the checker unchanged.
struct LauncherCommandLine {
  bool namesPciFile = false;
  bool namesUsbFile = false;
  bool namesSalesforceFile = false;
  bool namesServer = false;
  bool console = false;
  bool help = false;
  bool load = false;
  bool newFolder = false;
  // -i or --input; the saved answer it names, also in the next word (for showing it as text),
  // or empty for ./response.xml.
  bool input = false;
  std::string savedAnswer;
  std::vector<std::string> checkerArguments;
};

LauncherCommandLine readLauncherCommandLine(const std::vector<std::string>& arguments);
