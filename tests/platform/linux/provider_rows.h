#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "platform/wmi/wmi_provider.h"

// One instance as text: every property of the class, "<null>" for a null, booleans as TRUE
// and FALSE, arrays as {a,b}. A value whose type is not the declared one reads "<type mismatch>".
using Row = std::map<std::string, std::string>;

inline constexpr const char* kNull = "<null>";

std::vector<Row> rowsOf(const WmiProvider& provider, const std::string& className);

// Each row as the named values joined by " | ".
std::vector<std::string> joined(const std::vector<Row>& rows,
                                std::initializer_list<const char*> names);
