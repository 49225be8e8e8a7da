// The submission client's handling of the server's answer, fed from memory instead of a socket.
// The first input byte sets how many bytes each read brings (1 to 256), so that line and header
// ends fall across reads; the rest is what the server sends. The reads follow the client's: up
// to the status line's end, up to the headers' end for a 200 answer, then the body until the
// end. Whatever is stored as body is the tail of what was sent.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <boost/asio/buffer.hpp>
#include <boost/asio/completion_condition.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>

#include "assessment/http_answer.h"
#include "assessment/submission_client.h"

namespace {

// A readable stream over bytes in memory that gives at most `chunk` bytes per read.
class ChunkedBytes {
 public:
  ChunkedBytes(std::string_view bytes, std::size_t chunk) : bytes_(bytes), chunk_(chunk) {}

  template <typename Buffers>
  std::size_t read_some(const Buffers& buffers, boost::system::error_code& error) {
    if (bytes_.empty()) {
      error = boost::asio::error::eof;
      return 0;
    }
    const std::size_t size = std::min(chunk_, bytes_.size());
    const std::size_t copied =
        boost::asio::buffer_copy(buffers, boost::asio::buffer(bytes_.data(), size));
    bytes_.remove_prefix(copied);
    error = {};
    return copied;
  }

  template <typename Buffers>
  std::size_t read_some(const Buffers& buffers) {
    boost::system::error_code error;
    return read_some(buffers, error);
  }

 private:
  std::string_view bytes_;
  std::size_t chunk_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view sent(reinterpret_cast<const char*>(data) + 1, size - 1);
  ChunkedBytes server(sent, std::size_t{data[0]} + 1);
  boost::asio::streambuf received;
  boost::system::error_code error;

  boost::asio::read_until(server, received, "\r\n", error);
  if (error) return 0;
  if (HttpAnswer::takeStatusCode(received) != SubmissionClient::kStatusOk) return 0;
  const std::size_t headerBytes = boost::asio::read_until(server, received, "\r\n\r\n", error);
  if (error) return 0;

  std::string body;
  HttpAnswer answer([&](const char* bytes, std::size_t count) {
    body.append(bytes, count);
    return true;
  });
  if (!answer.takeHeaders(received, headerBytes)) std::abort();
  do {
    boost::asio::read(server, received, boost::asio::transfer_at_least(1), error);
    if (!answer.takeBody(received)) std::abort();
  } while (!error);
  if (error != boost::asio::error::eof || !sent.ends_with(body)) std::abort();
  answer.whole(true);
  return 0;
}
