#pragma once

#include <exception>
#include <string>

// A failure of the WMI access layer; what() gives the message that goes into the report.
class WmiComWrapperException : public std::exception {
 public:
  explicit WmiComWrapperException(const std::string& message) : message_(message) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};
