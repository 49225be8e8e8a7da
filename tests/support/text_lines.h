#pragma once

#include <string>
#include <vector>

// The lines of `text` without their line ends; a CR before a line end counts as part of it, as
// programs on Windows write them.
std::vector<std::string> lines(const std::string& text);
