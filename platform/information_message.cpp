#include "platform/information_message.h"

#include <iostream>

namespace platform {

void showInformationMessage(const std::string& title, const std::string& text) {
  std::cerr << title << ": " << text << '\n' << std::flush;
}

}  // namespace platform
