#include "platform/information_message.h"

#include <iostream>
#include <utility>

#include "platform/system_message_box.h"

namespace platform {
namespace {

// The process has one desktop to show boxes on, and the messages come from deep inside a run
// that knows nothing of the window; empty while no box is routed in.
InformationMessageBox& routedBox() {
  static InformationMessageBox box;
  return box;
}

}  // namespace

void showInformationMessage(const std::string& title, const std::string& text) {
  // The line comes first: logs and scripts read it, and a box may stay up for a long time.
  std::cerr << title << ": " << text << '\n' << std::flush;
  if (const InformationMessageBox& box = routedBox()) {
    box(title, text);
  } else {
    showSystemMessageBox(title, text);
  }
}

ScopedInformationMessageBox::ScopedInformationMessageBox(InformationMessageBox box)
    : previous_(std::exchange(routedBox(), std::move(box))) {}

ScopedInformationMessageBox::~ScopedInformationMessageBox() { routedBox() = std::move(previous_); }

}  // namespace platform
