#include <windows.h>

#include "platform/terminal.h"

namespace platform {

// A console takes colour escapes in its virtual-terminal mode only (Windows 10 and later), which
// is switched on here; a console without it counts as no terminal, so the text stays plain.
bool standardOutputIsTerminal() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(output, &mode)) return false;
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace platform
