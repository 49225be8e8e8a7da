#pragma once

#include <mutex>
#include <ostream>
#include <string>

// The service's log, written a whole line at a time from every thread of the event loop.
class ServiceLog {
 public:
  // Lines go to `out`, or nowhere when it is null.
  explicit ServiceLog(std::ostream* out);

  void write(const std::string& line);

 private:
  std::mutex mutex_;
  std::ostream* out_;
};
