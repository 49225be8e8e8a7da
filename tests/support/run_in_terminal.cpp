#include "tests/support/run_in_terminal.h"

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace {

// The terminal's controlling side, closed when it goes away.
struct TerminalMaster {
  int fd = -1;
  ~TerminalMaster() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

ProgramResult runInTerminal(const boost::filesystem::path& program,
                            const std::vector<std::string>& arguments,
                            const boost::filesystem::path& workingDirectory,
                            const std::map<std::string, std::optional<std::string>>& environment) {
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  TerminalMaster master;
  const pid_t child = forkpty(&master.fd, nullptr, nullptr, nullptr);
  if (child < 0) throw std::runtime_error("forkpty failed");
  if (child == 0) {
    execInChild(argv.data(), workingDirectory, environment);
  }

  // Reading ends with an error once the program has closed its side of the terminal.
  std::string received;
  char buffer[4096];
  for (;;) {
    const ssize_t count = read(master.fd, buffer, sizeof(buffer));
    if (count > 0) {
      received.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      break;
    }
  }
  ProgramResult result;
  for (std::size_t at = 0; at < received.size(); ++at) {
    if (received[at] == '\r' && at + 1 < received.size() && received[at + 1] == '\n') continue;
    result.out += received[at];
  }
  int status = 0;
  if (waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    result.exitStatus = WEXITSTATUS(status);
  }
  return result;
}
