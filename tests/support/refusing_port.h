#pragma once

#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>

// A loopback port that refuses connections for as long as the object lives: its socket is
// bound, so nobody else takes the port, but never listens.
class RefusingPort {
 public:
  RefusingPort()
      : socket_(eventLoop_,
                boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0)) {}

  boost::asio::ip::tcp::endpoint endpoint() const { return socket_.local_endpoint(); }
  // "127.0.0.1:<port>", the form the checker's --url takes.
  std::string url() const { return "127.0.0.1:" + std::to_string(endpoint().port()); }

 private:
  boost::asio::io_context eventLoop_;
  boost::asio::ip::tcp::socket socket_;
};
