#pragma once

#include <filesystem>
#include <string>

#include "platform/display/socket_connection.h"

namespace platform {

// True when the X display named by `display` (the form of DISPLAY: "[host]:number[.screen]")
// accepts this client: the connection set-up with the credentials that `authorityFile` holds
// for it succeeds before the deadline. False for a malformed name, a display nobody serves,
// one that refuses the client, and one that does not answer in time.
bool x11DisplayAcceptsClient(const std::string& display, const std::filesystem::path& authorityFile,
                             Deadline deadline);

}  // namespace platform
