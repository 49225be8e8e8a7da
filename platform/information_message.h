#pragma once

#include <functional>
#include <string>

namespace platform {

// A modal information message: one line on standard error, "<title>: <text>", written and
// flushed first; then the box routed in, or else the system's own box where it has one, and the
// call returns once the box is closed.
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
