#pragma once

#include <stdexcept>
#include <string>

// Why an id file could not be loaded; what() is the whole message.
class IdResolverException : public std::exception {
 public:
  explicit IdResolverException(const char* message) : message_(message) {}
  explicit IdResolverException(const std::string& message) : message_(message) {}

  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};
