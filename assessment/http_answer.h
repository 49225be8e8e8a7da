#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include <boost/asio/streambuf.hpp>

// What the submission client makes of the bytes the server sends, apart from the connection
// that brings them: the status code, the announced length, the body pieces, and whether the
// body came whole. Each step takes its part from the front of the bytes received so far.
class HttpAnswer {
 public:
  // Takes the next piece of the body; false when it could not be stored.
  using BodyStore = std::function<bool(const char* bytes, std::size_t size)>;

  explicit HttpAnswer(BodyStore store);

  // Once `received` holds a line end: the code after a first word that begins with "http" in
  // any case, else 0. The words read are taken; the rest of the line stays.
  static std::uint32_t takeStatusCode(boost::asio::streambuf& received);

  // Once the first `headerBytes` of `received` end the headers: notes the length they
  // announce, takes them and stores the body bytes that came with them; false when those could
  // not be stored.
  bool takeHeaders(boost::asio::streambuf& received, std::size_t headerBytes);

  // Stores all that `received` holds as body; false when it could not be stored.
  bool takeBody(boost::asio::streambuf& received);

  // Whether the body stored so far is the whole answer, once the connection has ended: closed
  // by the server in order, or otherwise.
  bool whole(bool closedCleanly) const;

 private:
  BodyStore store_;
  std::optional<std::uintmax_t> announcedLength_;  // the answer's Content-Length, if any
  std::uintmax_t bodyBytes_ = 0;
};
