/*
 * Answers one name lookup through the property tree and through the id trees, in the same optional
 * string form, so results can be compared directly. pathsOf derives the lookups from a parsed
 * document, and nameInDocument and nameInTree then answer each of them.
 */
#include "tests/ids/id_lookup_paths.h"

#include <cstdint>
#include <sstream>

#include <boost/property_tree/xml_parser.hpp>

using boost::property_tree::ptree;

namespace {

// The last slot starts as "missing" and is then overwritten by each child's key. A root holding
// 8086 with child 1237 gives /missing, /8086, /8086/missing, /8086/1237 and /8086/1237/missing.
void collectPaths(const ptree& node, KeyPath prefix, std::vector<KeyPath>& paths) {
  if (prefix.size() == 3) return;
  prefix.push_back("missing");
  paths.push_back(prefix);
  for (const auto& [key, child] : node) {
    // The property tree keeps attributes and comments under keys such as "<xmlattr>", which are
    // not elements.
    if (key.front() == '<') continue;
    prefix.back() = key;
    paths.push_back(prefix);
    collectPaths(child, prefix, paths);
  }
}

// The key count is fixed in each findName call, hence the switch. The path must hold one to three
// keys; an empty one would index past its end.
template <typename Tree>
std::optional<std::string> nameAt(const Tree& tree, const KeyPath& keys) {
  switch (keys.size()) {
    case 1: {
      const auto name = tree.findName({keys[0]});
      return name ? std::optional<std::string>(*name) : std::nullopt;
    }
    case 2: {
      const auto name = tree.findName({keys[0], keys[1]});
      return name ? std::optional<std::string>(*name) : std::nullopt;
    }
    default: {
      const auto name = tree.findName({keys[0], keys[1], keys[2]});
      return name ? std::optional<std::string>(*name) : std::nullopt;
    }
  }
}

}  // namespace

std::optional<ptree> readWithPropertyTree(const std::string& text) {
  std::istringstream in(text);
  ptree document;
  try {
    boost::property_tree::read_xml(in, document);
  } catch (const boost::property_tree::xml_parser_error&) {
    return std::nullopt;
  }
  return document;
}

std::optional<std::string> nameInDocument(const ptree& document, const std::string& root,
                                          const KeyPath& keys) {
  // A null separator keeps a dot inside a key from splitting it into two levels.
  auto node = document.get_child_optional(ptree::path_type(root, '\0'));
  for (const std::string& key : keys) {
    if (!node) return std::nullopt;
    node = node->get_child_optional(ptree::path_type(key, '\0'));
  }
  if (!node) return std::nullopt;
  const auto name = node->get_optional<std::string>("<xmlattr>.name");
  if (!name) return std::nullopt;
  return *name;
}

std::optional<std::string> nameInTree(const IdTree& tree, const KeyPath& keys) {
  return nameAt(tree, keys);
}

std::optional<std::string> nameInTree(const SectionedIdTree& tree, const KeyPath& keys) {
  return nameAt(tree, keys);
}

std::optional<SectionedIdTree> sectionedTreeOf(const std::string& text, const std::string& root) {
  QuickReadResult index = quickIndexIdFile(text, root);
  if (!index.root) return std::nullopt;
  return SectionedIdTree(
      std::move(*index.root), std::move(index.childExtents),
      [text](std::uint64_t offset, char* into, std::size_t room) -> std::optional<std::size_t> {
        // Copying from beyond the end would throw. An offset equal to the size is allowed and
        // reads 0 characters.
        if (offset > text.size()) return std::nullopt;
        return text.copy(into, room, offset);
      });
}

std::vector<KeyPath> pathsOf(const ptree& document) {
  std::vector<KeyPath> paths;
  for (const auto& [key, root] : document) collectPaths(root, {}, paths);
  return paths;
}

std::string describe(const KeyPath& keys) {
  std::string text;
  for (const auto& key : keys) text += "/" + key;
  return text;
}
