#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

// For readers that take a file name: writes each input over one file of this process, in a
// folder of its own below the system's temporary folder, and gives its path.
const std::filesystem::path& writeInputFile(const std::uint8_t* data, std::size_t size);
