#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>

// How a child process ended: its exit status (0 to 255), or the signal that ended it.
struct ChildEnd {
  std::optional<int> exitStatus;
  std::optional<int> signal;
};

// Starts `work` in a child process that ends with its result (0 to 255); -1 when no child could
// be made. Under root the child first becomes the user "nobody", so that file permissions bind
// it as they bind any user: a folder without write permission takes no new file.
pid_t startUnprivilegedChild(const std::function<int()>& work);

// Waits for `child` to end; neither field is set when it cannot be waited for.
ChildEnd waitForChild(pid_t child);

// Runs `work` in an unprivileged child and returns its result, or -1 when the child did not end
// normally.
int runInUnprivilegedChild(const std::function<int()>& work);
