#pragma once

#include <string>

#include "platform/version_resource.h"

// Fills `version` with the version of `fileName` as three numbers ("3.0.0": the product's
// major, then the file's minor and build) and returns true; leaves it empty and returns false
// when the file has no usable version resource. The default is the checker itself.
bool readProgramVersion(std::string& version, const std::wstring& fileName = kOwnExecutableName);
