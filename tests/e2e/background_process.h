#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

// A program running beside the test, its standard output and error going to files. It is
// killed, if still running, when the object goes away.
class BackgroundProcess {
 public:
  struct Options {
    boost::filesystem::path workingDirectory = ".";
    // Set (or, for nullopt, removed) in the program's environment.
    std::map<std::string, std::optional<std::string>> environment;
    boost::filesystem::path outputFile = "/dev/null";
    boost::filesystem::path errorFile = "/dev/null";
    // A descriptor of the test that the program inherits under the same number, or -1.
    int inheritedDescriptor = -1;
    // The most file descriptors the program may have open, when given.
    std::optional<unsigned> descriptorLimit;
  };

  BackgroundProcess(const boost::filesystem::path& program,
                    const std::vector<std::string>& arguments, const Options& options);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  // The exit status once the program has ended (-1 when it did not exit normally);
  // nullopt while it runs.
  std::optional<int> exitStatus();
  // Sends `signal` to the program while it runs.
  void sendSignal(int signal);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_;
  std::optional<int> exitStatus_;
};
