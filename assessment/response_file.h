#pragma once

#include <cstddef>

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/path.hpp>

// Empties "./response.xml" (creating it when missing), so that no earlier answer outlives a
// failed attempt; false when the file cannot be opened for writing.
bool emptyResponseFile();

// The answer body on its way into "./response.xml". Construction empties that file; the
// pieces go to a temporary file beside it, which replaces it only on commit, so
// "./response.xml" never holds part of an answer.
class ResponseFile {
 public:
  ResponseFile();
  // Removes the temporary file unless it was committed.
  ~ResponseFile();
  ResponseFile(const ResponseFile&) = delete;
  ResponseFile& operator=(const ResponseFile&) = delete;

  // Stores the next piece of the body; false once a piece could not be stored.
  bool append(const char* bytes, std::size_t size);
  // Moves the body stored so far into "./response.xml"; false when that file could not be
  // written at construction, a piece could not be stored or the move failed.
  bool commit();

 private:
  bool openPart();

  bool responseWritable_;
  boost::filesystem::path partPath_;
  boost::filesystem::ofstream part_;
  bool failed_ = false;
};
