#pragma once

namespace platform {

// Whether the program's standard output goes to a terminal.
bool standardOutputIsTerminal();

}  // namespace platform
