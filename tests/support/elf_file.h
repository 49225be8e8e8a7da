#pragma once

#include <string>

// A minimal 64-bit little-endian ELF file with no program, only a section named `sectionName`
// holding `data` and the section-name table.
std::string elfFileWithSection(const std::string& sectionName, const std::string& data);
