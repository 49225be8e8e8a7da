#include "tests/e2e/background_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace {

void redirect(const boost::filesystem::path& file, int flags, int target) {
  const int descriptor = open(file.c_str(), flags | O_CLOEXEC, 0644);
  if (descriptor < 0 || dup2(descriptor, target) < 0) _exit(126);
}

}  // namespace

BackgroundProcess::BackgroundProcess(const boost::filesystem::path& program,
                                     const std::vector<std::string>& arguments,
                                     const Options& options) {
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ != 0) return;

  // The child: only async-signal-safe work from here up to exec.
  redirect("/dev/null", O_RDONLY, STDIN_FILENO);
  redirect(options.outputFile, O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
  redirect(options.errorFile, O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
  if (options.inheritedDescriptor >= 0) fcntl(options.inheritedDescriptor, F_SETFD, 0);
  if (options.descriptorLimit) {
    const rlimit limit{*options.descriptorLimit, *options.descriptorLimit};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
  }
  for (const auto& [name, value] : options.environment) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  if (chdir(options.workingDirectory.c_str()) != 0) _exit(126);
  execv(argv[0], argv.data());
  _exit(127);
}

BackgroundProcess::~BackgroundProcess() {
  if (exitStatus()) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

std::optional<int> BackgroundProcess::exitStatus() {
  if (exitStatus_) return exitStatus_;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
  exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return exitStatus_;
}

void BackgroundProcess::sendSignal(int signal) {
  if (!exitStatus()) kill(pid_, signal);
}
