#pragma once

namespace platform {

// True when a window toolkit could start: a non-desktop Qt platform is chosen
// (QT_QPA_PLATFORM such as "offscreen"), or the Wayland socket or X display named by the
// environment accepts a connection.
bool displayReachable();

}  // namespace platform
