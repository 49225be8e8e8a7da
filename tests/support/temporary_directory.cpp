/*
 * Picks a random folder name, creates the folder at once and removes the whole tree in the
 * destructor; files are written in binary mode so that their bytes stay as given.
 */
#include "tests/support/temporary_directory.h"

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>

TemporaryDirectory::TemporaryDirectory()
    : path_(boost::filesystem::temp_directory_path() /
            boost::filesystem::unique_path("rvb-test-%%%%-%%%%-%%%%")) {
  boost::filesystem::create_directories(path_);
}

TemporaryDirectory::~TemporaryDirectory() {
  // Taking an error code keeps a failed removal from throwing, as an exception leaving a
  // destructor would end the program.
  boost::system::error_code ignored;
  boost::filesystem::remove_all(path_, ignored);
}

boost::filesystem::path TemporaryDirectory::writeFile(const std::string& relativePath,
                                                      const std::string& content) const {
  const boost::filesystem::path file = path_ / relativePath;
  boost::filesystem::create_directories(file.parent_path());
  boost::filesystem::ofstream out(file, std::ios::binary);
  out << content;
  return file;
}
