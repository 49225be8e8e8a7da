#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The bytes of the section named `sectionName` of a 64-bit little-endian ELF file; nullopt
// when the file cannot be read, is no such ELF file or has no such section.
std::optional<std::string> readElfSection(const std::filesystem::path& file,
                                          const std::string& sectionName);

}  // namespace platform
