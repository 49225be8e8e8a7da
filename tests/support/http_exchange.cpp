#include "tests/support/http_exchange.h"

#include <sstream>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

HttpAnswer exchangeHttp(unsigned short port, const std::string& request,
                        const std::optional<std::string>& from) {
  using boost::asio::ip::tcp;
  boost::asio::io_context context;
  tcp::socket socket(context);
  boost::system::error_code error;
  if (from) {
    socket.open(tcp::v4(), error);
    socket.bind(tcp::endpoint(boost::asio::ip::make_address(*from), 0), error);
    if (error) return {};
  }
  socket.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port), error);
  if (error) return {};
  boost::asio::write(socket, boost::asio::buffer(request), error);
  std::string received;
  // Whatever the write's fate, the server may have answered (a refusal before reading all).
  boost::asio::read(socket, boost::asio::dynamic_buffer(received), error);

  HttpAnswer answer;
  const auto headerEnd = received.find("\r\n\r\n");
  if (headerEnd == std::string::npos) return answer;
  std::istringstream head(received.substr(0, headerEnd));
  std::string version;
  head >> version >> answer.status;
  std::string line;
  std::getline(head, line);
  while (std::getline(head, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    // A field sent more than once reads as one, its values joined by commas, as HTTP allows.
    std::string& value = answer.headers[boost::algorithm::to_lower_copy(line.substr(0, colon))];
    value += (value.empty() ? "" : ", ") + boost::algorithm::trim_copy(line.substr(colon + 1));
  }
  answer.body = received.substr(headerEnd + 4);
  return answer;
}

HttpAnswer getHttp(unsigned short port, const std::string& target,
                   const std::vector<std::pair<std::string, std::string>>& headers) {
  std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  for (const auto& [name, value] : headers) request += name + ": " + value + "\r\n";
  return exchangeHttp(port, request + "\r\n");
}
