#pragma once

#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

// The text of one property of one instance, and why reading it failed (empty when it did not).
struct WMIValues {
  std::string value;
  std::string error;
};

// One instance: property name to value, in byte-wise name order.
using PropertyMap = std::map<std::string, WMIValues>;

// All instances of one collector, in the order they were produced.
using ResultList = std::vector<boost::shared_ptr<PropertyMap>>;
