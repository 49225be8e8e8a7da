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

ResponseFile::~ResponseFile() { discard(); }

bool ResponseFile::openStore() {
  if (store_ != Store::kNone || failed_) return !failed_;
  boost::system::error_code error;
  const fs::path name = fs::unique_path(kPartPattern, error);
  if (!error) {
    partPath_ = fs::path(kResponsePath).parent_path() / name;
    stream_.open(partPath_, std::ios::out | std::ios::trunc | std::ios::binary);
    if (stream_.is_open()) store_ = Store::kPart;
  }
  // No file can be made beside the answer, but the answer itself may still be written.
  if (store_ == Store::kNone && responseWritable_) {
    stream_.open(kResponsePath, std::ios::out | std::ios::trunc | std::ios::binary);
    if (stream_.is_open()) store_ = Store::kInPlace;
  }
  failed_ = store_ == Store::kNone;
  return !failed_;
}

bool ResponseFile::append(const char* bytes, std::size_t size) {
  if (!openStore()) return false;
  stream_.write(bytes, static_cast<std::streamsize>(size));
  // Flushed at once, so that a full disk stops the exchange at the piece that meets it.
  stream_.flush();
  failed_ = !stream_;
  return !failed_;
}

bool ResponseFile::commit() {
  if (!responseWritable_ || !openStore()) return false;
  stream_.close();
  if (!stream_) return false;
  if (store_ == Store::kPart) {
    boost::system::error_code error;
    fs::rename(partPath_, kResponsePath, error);
    if (error) return false;
  }
  store_ = Store::kNone;
  return true;
}

void ResponseFile::discard() {
  if (store_ == Store::kNone) return;
  stream_.close();
  if (store_ == Store::kPart) {
    boost::system::error_code ignored;
    fs::remove(partPath_, ignored);
  } else {
    emptyResponseFile();
  }
  store_ = Store::kNone;
  failed_ = true;
}
