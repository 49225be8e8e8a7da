#include "platform/console_window.h"

namespace platform {

void hideConsoleWindow() {}

void showConsoleWindow() {}

}  // namespace platform
