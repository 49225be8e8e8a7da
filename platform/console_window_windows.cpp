#include <windows.h>

#include "platform/console_window.h"

namespace platform {

// A program started from a shortcut gets a console window of its own, which would stand
// behind the checker's window for the whole run.
void hideConsoleWindow() {
  if (HWND console = GetConsoleWindow()) ShowWindow(console, SW_HIDE);
}

void showConsoleWindow() {
  if (HWND console = GetConsoleWindow()) ShowWindow(console, SW_SHOW);
}

}  // namespace platform
