#pragma once

#include <string>

// A minimal 64-bit little-endian ELF object whose .modinfo section holds `modinfo`
// (NUL-separated key=value records), as a kernel module file carries it.
std::string moduleFileWithModinfo(const std::string& modinfo);
