#pragma once

#include <string>

#include "service/compatibility_assessment.h"

// The compatibility response for `assessment` as an XML document in UTF-8: the root
// "TavloReadyReport" with `serverVersion`, the overall verdict with a note that names the rules,
// the rules' identity, the five categories with their sub-categories and device rows, and the
// links of the rules.
std::string writeResponseDocument(const CompatibilityAssessment& assessment,
                                  const std::string& serverVersion);
