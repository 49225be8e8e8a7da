#pragma once

#include <string>
#include <string_view>
#include <vector>

// Whether `host`, the value of a request's Host header, names this service: a loopback name or
// address, or one of `names` (host names or addresses, compared without case). A port after the
// name is ignored. A page from another site that a browser was led here by (DNS rebinding)
// carries that site's name and so is refused.
bool hostNamesThisService(std::string_view host, const std::vector<std::string>& names);
