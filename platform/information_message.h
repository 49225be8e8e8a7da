#pragma once

#include <functional>
#include <string>

namespace platform {

// The console stand-in for a modal information message box: one line on standard error,
// "<title>: <text>", written and flushed before returning. While a message box is routed in,
// that box shows the message as well, after the line, and the call returns once it is closed.
void showInformationMessage(const std::string& title, const std::string& text);

// A modal message box that shows `text` under `title` and returns once it has been closed.
using InformationMessageBox =
    std::function<void(const std::string& title, const std::string& text)>;

// Routes information messages to `box` as well as to standard error while it lives; the route
// that was in place before comes back afterwards.
class ScopedInformationMessageBox {
 public:
  explicit ScopedInformationMessageBox(InformationMessageBox box);
  ~ScopedInformationMessageBox();
  ScopedInformationMessageBox(const ScopedInformationMessageBox&) = delete;
  ScopedInformationMessageBox& operator=(const ScopedInformationMessageBox&) = delete;

 private:
  InformationMessageBox previous_;
};

}  // namespace platform
