#pragma once

#include <optional>
#include <string>

#include "platform/display/socket_connection.h"

namespace platform {

// True when the Wayland compositor named by `display` (the form of WAYLAND_DISPLAY: a socket
// name in `runtimeDirectory`, or an absolute path) answers a first round trip before the
// deadline. False when there is no such socket, nobody accepts, or the answer is not the
// expected one.
bool waylandDisplayAnswers(const std::string& display,
                           const std::optional<std::string>& runtimeDirectory, Deadline deadline);

}  // namespace platform
