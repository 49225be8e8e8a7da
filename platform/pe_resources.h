#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The first version resource (type 16, first name, first language) in the resource section of
// a PE file (PE32 or PE32+); nullopt when the file cannot be read, is no PE file or has none.
std::optional<std::string> readPeVersionResource(const std::filesystem::path& file);

}  // namespace platform
