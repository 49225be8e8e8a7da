#pragma once

#include <stdexcept>
#include <string>

// The compatibility response could not be loaded. what() is the message for the user;
// innerMessage() is the underlying error's own message.
class CompatibilityResponseError : public std::runtime_error {
 public:
  CompatibilityResponseError(const std::string& message, std::string innerMessage);

  const std::string& innerMessage() const { return innerMessage_; }

 private:
  std::string innerMessage_;
};

// The compatibility response is not well-formed XML.
class CompatibilityResponseXmlFormatError : public CompatibilityResponseError {
 public:
  CompatibilityResponseXmlFormatError(const std::string& message, std::string innerMessage,
                                      int line, int column);

  int line() const { return line_; }
  int column() const { return column_; }

 private:
  int line_;
  int column_;
};
