#pragma once

#include <optional>
#include <string>
#include <vector>

#include <boost/property_tree/ptree.hpp>

#include "ids/id_tree.h"
#include "ids/sectioned_id_tree.h"

// The lookups an id file answers, asked of the property tree and of an IdTree alike, so that
// tests and the fuzzing program can compare the readers path by path.

using KeyPath = std::vector<std::string>;  // one to three element names below the root

// The document as the property tree's XML reader reads `text`, or nullopt when it refuses it.
std::optional<boost::property_tree::ptree> readWithPropertyTree(const std::string& text);

// The lookup as the property tree answers it: below the first `root` element, one child per
// key, then its name attribute.
std::optional<std::string> nameInDocument(const boost::property_tree::ptree& document,
                                          const std::string& root, const KeyPath& keys);

std::optional<std::string> nameInTree(const IdTree& tree, const KeyPath& keys);
std::optional<std::string> nameInTree(const SectionedIdTree& tree, const KeyPath& keys);

// The tree the resolver keeps for `text`: the root and its children indexed by the quick
// reader, the rest read from `text` when asked for; nullopt when the quick reader leaves the
// text to the full reader or finds no root.
std::optional<SectionedIdTree> sectionedTreeOf(const std::string& text, const std::string& root);

// Every path of element names under every top-level element of `document`, to three levels,
// with a missing last key beside each.
std::vector<KeyPath> pathsOf(const boost::property_tree::ptree& document);

// "/a/b/c", for messages.
std::string describe(const KeyPath& keys);
