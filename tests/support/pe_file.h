#pragma once

#include <cstdint>
#include <string>

// A minimal PE image (PE32+ or PE32) whose resource section holds one resource of
// `resourceType` (16 is a version resource) with `data` as its bytes.
std::string peFileWithResource(const std::string& data, bool pe32Plus = true,
                               std::uint32_t resourceType = 16);
