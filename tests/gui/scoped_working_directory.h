#pragma once

#include <unistd.h>

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <stdexcept>

// Makes `directory` the working directory for the object's lifetime: "NA" stands for
// "./response.xml", so the window reads from wherever the process stands.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const boost::filesystem::path& directory)
      : previous_(boost::filesystem::current_path()) {
    if (chdir(directory.c_str()) != 0) throw std::runtime_error("chdir failed");
  }
  ~ScopedWorkingDirectory() { static_cast<void>(chdir(previous_.c_str())); }
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

 private:
  boost::filesystem::path previous_;
};
