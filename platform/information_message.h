#pragma once

#include <string>

namespace platform {

// The console stand-in for a modal information message box: one line on standard error,
// "<title>: <text>", written and flushed before returning.
void showInformationMessage(const std::string& title, const std::string& text);

}  // namespace platform
