#pragma once

#include <functional>

// Runs `work` in a child process and returns its result (0 to 255), or -1 when the child did not
// end normally. Under root the child first becomes the user "nobody", so that file permissions
// bind it as they bind any user: a folder without write permission takes no new file.
int runInUnprivilegedChild(const std::function<int()>& work);
