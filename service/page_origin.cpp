#include "service/page_origin.h"

#include <string>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/trim.hpp>

bool comesFromThisService(std::string_view origin, std::string_view referer, std::string_view host,
                          bool secure) {
  const std::string name =
      boost::algorithm::to_lower_copy(boost::algorithm::trim_copy(std::string(host)));
  if (name.empty()) return false;
  const std::string expected = std::string(secure ? "https://" : "http://") + name;
  if (!origin.empty()) {
    return boost::algorithm::to_lower_copy(boost::algorithm::trim_copy(std::string(origin))) ==
           expected;
  }
  const std::string from = boost::algorithm::to_lower_copy(std::string(referer));
  return from.starts_with(expected) &&
         (from.size() == expected.size() || from[expected.size()] == '/');
}
