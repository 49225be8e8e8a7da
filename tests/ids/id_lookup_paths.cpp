#include "tests/ids/id_lookup_paths.h"

#include <sstream>

#include <boost/property_tree/xml_parser.hpp>

using boost::property_tree::ptree;

namespace {

void collectPaths(const ptree& node, KeyPath prefix, std::vector<KeyPath>& paths) {
  if (prefix.size() == 3) return;
  prefix.push_back("missing");
  paths.push_back(prefix);
  for (const auto& [key, child] : node) {
    if (key.front() == '<') continue;
    prefix.back() = key;
    paths.push_back(prefix);
    collectPaths(child, prefix, paths);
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
  std::optional<std::string_view> name;
  switch (keys.size()) {
    case 1:
      name = tree.findName({keys[0]});
      break;
    case 2:
      name = tree.findName({keys[0], keys[1]});
      break;
    default:
      name = tree.findName({keys[0], keys[1], keys[2]});
  }
  if (!name) return std::nullopt;
  return std::string(*name);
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
