#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The whole content of the regular file at `path` (links followed), bytes as they are; nullopt
// when there is none, when the entry is something else (a folder; a pipe or a device, whose
// reading could wait for ever or never end), or when it cannot be read.
std::optional<std::string> readRegularFile(const std::filesystem::path& path);
