#pragma once

#include <cstddef>

// The cores this process may run on: those its affinity names (as taskset sets it), else all the
// system's; at least one.
std::size_t availableCores();
