/*
 * Looks up a property definition by name, ignoring case, with a linear search in which the first
 * match wins.
 */
#include "platform/wmi/wmi_provider.h"

#include <algorithm>

#include <boost/algorithm/string/predicate.hpp>

const WmiPropertyDefinition* WmiClassDefinition::findProperty(std::string_view propertyName) const {
  auto found = std::find_if(properties.begin(), properties.end(), [&](const auto& property) {
    return boost::algorithm::iequals(property.name, propertyName);
  });
  // Points into `properties`, so changing that vector can invalidate it.
  return found == properties.end() ? nullptr : &*found;
}
