/*
 * Copies the first matching top-level element of a parsed XML document, with its descendants down
 * to kDeepestKeptLevel, into an IdTree. addElement walks depth first and hands each element to the
 * Builder, which finish() then turns into the result.
 */
#include "ids/id_tree_from_document.h"

#include <string_view>

#include <boost/property_tree/ptree.hpp>

namespace {

constexpr const char* kAttributes = "<xmlattr>";

// The reader files attributes, comments and text under keys like these; they are not elements.
bool isElementKey(const std::string& key) {
  return key != kAttributes && key != "<xmlcomment>" && key != "<xmltext>";
}

// Adds the element before recursing into its children, so the Builder gets every parent first and
// each level in document order.
void addElement(IdTree::Builder& tree, const std::string& key,
                const boost::property_tree::ptree& element, int level) {
  std::optional<std::string_view> name;
  if (const auto attributes =
          element.get_child_optional(boost::property_tree::ptree::path_type(kAttributes, '\0'))) {
    if (const auto value =
            attributes->get_child_optional(boost::property_tree::ptree::path_type("name", '\0'))) {
      // A view of the document's own string, which outlives the add() call below.
      name = value->data();
    }
  }
  tree.add(level, key, name);
  if (level == kDeepestKeptLevel) return;
  for (const auto& [childKey, child] : element) {
    if (isElementKey(childKey)) addElement(tree, childKey, child, level + 1);
  }
}

}  // namespace

std::optional<IdTree> idTreeFromDocument(const boost::property_tree::ptree& document,
                                         const std::string& rootElementName) {
  for (const auto& [key, element] : document) {
    if (key != rootElementName) continue;
    IdTree::Builder tree;
    addElement(tree, key, element, 0);
    return std::move(tree).finish();
  }
  return std::nullopt;
}
