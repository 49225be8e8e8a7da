#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "launcher/child_process_windows.h"

// A Start-menu run has no one reading its console: what the checker and the launcher say is also
// kept in run.log beside the report, for the box that explains a run that stops early.
class RunLog {
 public:
  explicit RunLog(const std::filesystem::path& file);
  ~RunLog();
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // The ends the checker writes to; closeChildEnds() once it has them.
  ChildHandles childHandles() const;
  void closeChildEnds();
  // A line of the launcher's own, on standard error and in the log.
  void say(const std::string& line);
  // Waits until everything the checker wrote is copied.
  void finish();
  // The last `count` lines of the log.
  std::string lastLines(std::size_t count) const;

 private:
  void copy(HANDLE from, HANDLE to);
  void keep(const char* bytes, DWORD size, HANDLE to);

  std::filesystem::path file_;
  OwnedHandle log_;
  Pipe output_;
  Pipe error_;
  std::mutex writing_;
  std::thread outputCopy_;
  std::thread errorCopy_;
};
