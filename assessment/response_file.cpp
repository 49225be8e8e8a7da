#include "assessment/response_file.h"

#include <ios>

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

namespace {

// Where the server's answer is kept for the window to read.
constexpr const char* kResponsePath = "./response.xml";
// In the answer's own folder, so that moving it into place is a rename on one file system.
constexpr const char* kPartPattern = "response.xml.%%%%-%%%%-%%%%.part";

}  // namespace

bool emptyResponseFile() {
  const fs::ofstream response(kResponsePath, std::ios::out | std::ios::trunc);
  return response.is_open();
}

ResponseFile::ResponseFile() : responseWritable_(emptyResponseFile()) {}

ResponseFile::~ResponseFile() {
  if (partPath_.empty()) return;
  part_.close();
  boost::system::error_code ignored;
  fs::remove(partPath_, ignored);
}

bool ResponseFile::openPart() {
  if (part_.is_open() || failed_) return !failed_;
  boost::system::error_code error;
  const fs::path name = fs::unique_path(kPartPattern, error);
  if (!error) {
    partPath_ = fs::path(kResponsePath).parent_path() / name;
    part_.open(partPath_, std::ios::out | std::ios::trunc);
  }
  failed_ = !part_.is_open();
  return !failed_;
}

bool ResponseFile::append(const char* bytes, std::size_t size) {
  if (!openPart()) return false;
  part_.write(bytes, static_cast<std::streamsize>(size));
  // Flushed at once, so that a full disk stops the exchange at the piece that meets it.
  part_.flush();
  failed_ = !part_;
  return !failed_;
}

bool ResponseFile::commit() {
  if (!responseWritable_ || !openPart()) return false;
  part_.close();
  if (!part_) return false;
  boost::system::error_code error;
  fs::rename(partPath_, kResponsePath, error);
  if (error) return false;
  partPath_.clear();
  return true;
}
