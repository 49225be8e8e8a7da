#include "launcher/launcher_command_line.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* name;
  std::vector<std::string> arguments;
  bool console;
  bool help;
  bool input;
  std::string savedAnswer;
  bool namesServer;
  bool namesSalesforceFile;
  bool namesPciFile;
  bool newFolder;
};

TEST(LauncherCommandLine, ReadsOptionsAsTheChecker) {
  const Case cases[] = {
      {"nothing", {}, false, false, false, "", false, false, false, false},
      {"console", {"-c"}, true, false, false, "", false, false, false, false},
      {"long name shortened", {"--cons"}, true, false, false, "", false, false, false, false},
      {"grouped switches", {"-ch"}, true, true, false, "", false, false, false, false},
      {"input in the same word",
       {"-c", "-ianswer.xml"},
       true,
       false,
       true,
       "answer.xml",
       false,
       false,
       false,
       false},
      {"input in the next word",
       {"-c", "-i", "answer.xml"},
       true,
       false,
       true,
       "answer.xml",
       false,
       false,
       false,
       false},
      {"input after the console switch",
       {"-ci", "answer.xml"},
       true,
       false,
       true,
       "answer.xml",
       false,
       false,
       false,
       false},
      {"input with no name", {"-c", "-i"}, true, false, true, "", false, false, false, false},
      {"long input with a value",
       {"--input=answer.xml", "-c"},
       true,
       false,
       true,
       "answer.xml",
       false,
       false,
       false,
       false},
      {"an option is no saved answer",
       {"-i", "-c"},
       true,
       false,
       true,
       "",
       false,
       false,
       false,
       false},
      {"server in the next word", {"-r", "-c"}, false, false, false, "", true, false, false, false},
      {"server in the same word",
       {"-rhost", "-c"},
       true,
       false,
       false,
       "",
       true,
       false,
       false,
       false},
      {"long url", {"--url=127.0.0.1:80"}, false, false, false, "", true, false, false, false},
      {"long url's value in the next word",
       {"--url", "-c"},
       false,
       false,
       false,
       "",
       true,
       false,
       false,
       false},
      {"salesforce record", {"-s", "my.xml"}, false, false, false, "", false, true, false, false},
      {"switch after a value letter is its value",
       {"-xc"},
       false,
       false,
       false,
       "",
       false,
       false,
       true,
       false},
      {"nothing after --", {"--", "-c"}, false, false, false, "", false, false, false, false},
      {"new folder", {"--new-folder", "-c"}, true, false, false, "", false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LauncherCommandLine line = readLauncherCommandLine(c.arguments);
    EXPECT_EQ(line.console, c.console);
    EXPECT_EQ(line.help, c.help);
    EXPECT_EQ(line.input, c.input);
    EXPECT_EQ(line.savedAnswer, c.savedAnswer);
    EXPECT_EQ(line.namesServer, c.namesServer);
    EXPECT_EQ(line.namesSalesforceFile, c.namesSalesforceFile);
    EXPECT_EQ(line.namesPciFile, c.namesPciFile);
    EXPECT_EQ(line.newFolder, c.newFolder);
  }
}

TEST(LauncherCommandLine, PassesEveryWordButItsOwnToTheChecker) {
  const LauncherCommandLine line =
      readLauncherCommandLine({"--new-folder", "-c", "-r", "host", "--", "--new-folder"});
  EXPECT_EQ(line.checkerArguments,
            (std::vector<std::string>{"-c", "-r", "host", "--", "--new-folder"}));
}

}  // namespace
