#pragma once

#include <stdexcept>
#include <string>

// A request the server will not assess: the HTTP status to answer and the reason as its body.
class RequestRefused : public std::runtime_error {
 public:
  RequestRefused(unsigned status, const std::string& reason)
      : std::runtime_error(reason), status_(status) {}
  unsigned status() const { return status_; }

 private:
  unsigned status_;
};
