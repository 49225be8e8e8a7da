#pragma once

#include <filesystem>
#include <optional>

// %LOCALAPPDATA%\Veltrane Platform Check, where every run from the Start menu gets a folder of
// its own; nullopt when the system names no local application data folder.
std::optional<std::filesystem::path> runsFolder();

// A new folder in `runs` named by the local time and a unique tail, as
// 2026-12-18-143005-0001A2; nullopt when none can be made.
std::optional<std::filesystem::path> newRunFolder(const std::filesystem::path& runs);
