#pragma once

#include <string>

#include <boost/filesystem/path.hpp>

// A unique folder under the system's temporary directory, removed with everything in it
// when the object goes away.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const boost::filesystem::path& path() const { return path_; }

  // Writes `content` to `relativePath` (creating folders on the way); returns the full path.
  boost::filesystem::path writeFile(const std::string& relativePath,
                                    const std::string& content) const;

 private:
  boost::filesystem::path path_;
};
