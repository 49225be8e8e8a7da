/*
 * Builds the two exception types: the message goes to std::runtime_error, which returns it from
 * what(), and the inner message is moved into a member. The XML variant passes both on and adds
 * line and column.
 */
#include "gui/compatibility_response_error.h"

#include <utility>

CompatibilityResponseError::CompatibilityResponseError(const std::string& message,
                                                       std::string innerMessage)
    : std::runtime_error(message), innerMessage_(std::move(innerMessage)) {}

CompatibilityResponseXmlFormatError::CompatibilityResponseXmlFormatError(const std::string& message,
                                                                         std::string innerMessage,
                                                                         int line, int column)
    : CompatibilityResponseError(message, std::move(innerMessage)), line_(line), column_(column) {}
