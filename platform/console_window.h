#pragma once

namespace platform {

// A Linux console has no window of its own to hide while the window library is up,
// so both calls keep the run's order of steps and do nothing else.
void hideConsoleWindow();
void showConsoleWindow();

}  // namespace platform
