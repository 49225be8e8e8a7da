#pragma once

#include <string>

namespace platform {

// The system's own modal information box, shown until it is closed; nothing where the system
// has none (a Linux console).
void showSystemMessageBox(const std::string& title, const std::string& text);

}  // namespace platform
