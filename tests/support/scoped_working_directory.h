#pragma once

#include <boost/filesystem/operations.hpp>

// Makes `folder` the working directory until the object goes away, for code under test that
// names its files relative to it.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const boost::filesystem::path& folder)
      : previous_(boost::filesystem::current_path()) {
    boost::filesystem::current_path(folder);
  }
  ~ScopedWorkingDirectory() { boost::filesystem::current_path(previous_); }
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

 private:
  boost::filesystem::path previous_;
};
