#pragma once

#include <filesystem>
#include <string>

#include "launcher/child_process_windows.h"

// The compatibility service installed with the program, started on a free loopback port for one
// run inside the run's job. It ends when its input closes: when stop() is called, or with the
// launcher.
class BundledService {
 public:
  // Starts `program`; started() tells whether it listens, else why() says what went wrong.
  BundledService(HANDLE job, const std::filesystem::path& program);
  ~BundledService();
  BundledService(const BundledService&) = delete;
  BundledService& operator=(const BundledService&) = delete;

  bool started() const { return !address_.empty(); }
  // Where it listens, as 127.0.0.1:PORT.
  const std::string& address() const { return address_; }
  const std::string& why() const { return why_; }
  // Closes its input and waits for it to end, a few seconds at most.
  void stop();

 private:
  OwnedHandle process_;
  OwnedHandle input_;
  std::string address_;
  std::string why_;
};
