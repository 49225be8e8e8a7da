#pragma once

#include <string>
#include <string_view>

// UTF-8 text in ISO-8859-1: a character beyond it, or a control character other than the tab,
// becomes "?". A byte that is not part of valid UTF-8 is taken as an ISO-8859-1 character, as
// older id databases were written in it.
std::string toLatin1(std::string_view utf8);
