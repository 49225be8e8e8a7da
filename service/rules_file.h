#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "service/compatibility_rules.h"

// A rules file that cannot be used; the message reads "FILE:LINE: what is wrong" (without the
// line when the file cannot be read at all).
class RulesFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The rules in `file` (the XML format of data/compatibility-rules.xml). Throws RulesFileError.
CompatibilityRules readRulesFile(const std::filesystem::path& file);
