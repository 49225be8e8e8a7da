#pragma once

#include <optional>
#include <string>

#include <boost/property_tree/ptree_fwd.hpp>

#include "ids/id_tree.h"

// The tree of the first top-level element named `rootElementName` in a document read by the
// property tree's XML reader, or nullopt when there is none.
std::optional<IdTree> idTreeFromDocument(const boost::property_tree::ptree& document,
                                         const std::string& rootElementName);
