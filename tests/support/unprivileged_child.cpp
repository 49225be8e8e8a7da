#include "tests/support/unprivileged_child.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
constexpr int kCannotDropPrivileges = 125;

}  // namespace

pid_t startUnprivilegedChild(const std::function<int()>& work) {
  const pid_t child = fork();
  if (child != 0) return child;
  if (geteuid() == 0 &&
      (setgroups(0, nullptr) != 0 || setgid(kNoGroup) != 0 || setuid(kNobody) != 0)) {
    _exit(kCannotDropPrivileges);
  }
  _exit(work());
}

ChildEnd waitForChild(pid_t child) {
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return {};
  if (WIFEXITED(status)) return {WEXITSTATUS(status), std::nullopt};
  if (WIFSIGNALED(status)) return {std::nullopt, WTERMSIG(status)};
  return {};
}

int runInUnprivilegedChild(const std::function<int()>& work) {
  return waitForChild(startUnprivilegedChild(work)).exitStatus.value_or(-1);
}
