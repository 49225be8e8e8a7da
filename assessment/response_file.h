#pragma once

#include <cstddef>

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/path.hpp>

// Empties "./response.xml" (creating it when missing), so that no earlier answer outlives a
// failed attempt; false when the file cannot be opened for writing.
bool emptyResponseFile();

// The answer body on its way into "./response.xml". Construction empties that file; the
// pieces go to a temporary file beside it, which replaces it only on commit. Where no file can
// be created beside it (a prepared read-only folder), the pieces go into "./response.xml"
// itself, which is emptied again unless the body is committed. Either way "./response.xml"
// never keeps part of an answer.
class ResponseFile {
 public:
  ResponseFile();
  // Discards the body unless it was committed.
  ~ResponseFile();
  ResponseFile(const ResponseFile&) = delete;
  ResponseFile& operator=(const ResponseFile&) = delete;

  // Stores the next piece of the body; false once a piece could not be stored.
  bool append(const char* bytes, std::size_t size);
  // Makes the body stored so far the content of "./response.xml"; false when that file could
  // not be written at construction, a piece could not be stored or the move failed.
  bool commit();
  // Drops what was stored of a body that will not be committed.
  void discard();

 private:
  // Where the body goes: nowhere yet (or no longer), the temporary file, or the answer itself.
  enum class Store { kNone, kPart, kInPlace };

  bool openStore();

  bool responseWritable_;
  Store store_ = Store::kNone;
  boost::filesystem::path partPath_;
  boost::filesystem::ofstream stream_;
  bool failed_ = false;
};
