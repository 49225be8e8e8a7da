/*
 * Keeps a document's elements in one flat node array per level, linked by index. The builder
 * appends them in document order; finish() then closes each level with an end node and settles the
 * search order of siblings. A node's children and its entry text both run from its own offset to
 * that of the node after it, so lookups depend on the end node. A lookup goes down one level per
 * key, by binary search on an eight-byte key prefix.
 */
#include "ids/id_tree.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

namespace {

struct KeyCode {
  std::uint64_t prefix;  // big-endian and padded with zero bytes, so that comparing prefixes
                         // orders keys as comparing the texts does, up to ties
  bool isLong;           // the prefix alone does not tell the key apart from every other
};

// Packs up to eight key bytes into one number: "10de" becomes 0x3130646500000000. Longer keys and
// keys with a zero byte are marked long, since "ab" with and without a trailing zero byte gives
// the same prefix.
KeyCode encodeKey(std::string_view key) {
  std::uint64_t prefix = 0;
  if (key.size() >= sizeof prefix) {
    std::memcpy(&prefix, key.data(), sizeof prefix);
    if constexpr (std::endian::native == std::endian::little) prefix = __builtin_bswap64(prefix);
    return {prefix, key.size() > sizeof prefix || std::memchr(key.data(), '\0', key.size())};
  }
  bool hasZeroByte = false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const auto byte = static_cast<unsigned char>(key[i]);
    prefix |= std::uint64_t{byte} << (56 - 8 * i);
    hasZeroByte |= byte == 0;
  }
  // A zero byte would read as padding.
  return {prefix, hasZeroByte};
}

}  // namespace

void IdTree::Builder::add(int level, std::string_view key,
                          const std::optional<std::string_view>& name) {
  Level& into = tree_.levels_[level];
  const KeyCode code = encodeKey(key);
  // The next node added one level down lands at this index, so a node's children must be added
  // after it and before its next sibling.
  const std::uint32_t firstChild =
      level < kDeepestKeptLevel ? tree_.levels_[level + 1].nodes.size() : 0;
  into.nodes.push_back({code.prefix, static_cast<std::uint32_t>(into.entries.size()), firstChild,
                        name.has_value(), code.isLong});
  // A short key is whole in the prefix; a long one is stored, length first, so that the name
  // behind it can be found.
  if (code.isLong) {
    const auto length = static_cast<std::uint32_t>(key.size());
    into.entries.append(reinterpret_cast<const char*>(&length), sizeof length);
    into.entries.append(key.data(), key.size());
  }
  // An empty name adds no bytes either; hasName tells it from a missing one.
  if (name) into.entries.append(name->data(), name->size());
}

IdTree IdTree::Builder::finish() && {
  auto& levels = tree_.levels_;
  // From the top down: childCount must be taken before the level below gets its own end node.
  for (int level = 0; level <= kDeepestKeptLevel; ++level) {
    const std::uint32_t childCount = level < kDeepestKeptLevel ? levels[level + 1].nodes.size() : 0;
    levels[level].nodes.push_back(
        {0, static_cast<std::uint32_t>(levels[level].entries.size()), childCount, false, false});
  }
  // Stable, so that equal keys stay in document order and a search finds the first.
  for (int level = 1; level <= kDeepestKeptLevel; ++level) {
    const AppendOnlyArray<Node>& parents = levels[level - 1].nodes;
    Level& children = levels[level];
    const auto byKey = [&children](std::uint32_t left, std::uint32_t right) {
      return children.nodes[left].keyPrefix < children.nodes[right].keyPrefix;
    };
    for (std::size_t parent = 0; parent + 1 < parents.size(); ++parent) {
      const std::uint32_t begin = parents[parent].firstChild;
      const std::uint32_t end = parents[parent + 1].firstChild;
      if (children.searchOrder.empty()) {
        const Node* first = children.nodes.data() + begin;
        const Node* last = children.nodes.data() + end;
        if (std::is_sorted(first, last, [](const Node& left, const Node& right) {
              return left.keyPrefix < right.keyPrefix;
            })) {
          // While every group so far is in key order, the level needs no index and positions are
          // node numbers.
          continue;
        }
        // The first unsorted group gives the whole level an index, end node excluded. Groups
        // already passed were in order, so plain counting is right for them.
        children.searchOrder.resize(children.nodes.size() - 1);
        std::iota(children.searchOrder.begin(), children.searchOrder.end(), 0u);
      }
      std::stable_sort(children.searchOrder.begin() + begin, children.searchOrder.begin() + end,
                       byKey);
    }
  }
  for (Level& level : levels) {
    level.nodes.trim();
    level.entries.trim();
  }
  return std::move(tree_);
}

// Not for the end node, which has no successor to bound its text.
std::string_view IdTree::entryOf(const Level& level, std::uint32_t node) {
  const std::uint32_t begin = level.nodes[node].entry;
  return {level.entries.data() + begin, level.nodes[node + 1].entry - begin};
}

std::string_view IdTree::longKeyOf(const Level& level, std::uint32_t node) {
  const std::string_view entry = entryOf(level, node);
  std::uint32_t length = 0;
  std::memcpy(&length, entry.data(), sizeof length);
  return entry.substr(sizeof length, length);
}

std::optional<std::uint32_t> IdTree::findChild(int level, std::uint32_t parent,
                                               std::string_view key) const {
  const Level& children = levels_[level];
  const AppendOnlyArray<Node>& parents = levels_[level - 1].nodes;
  const KeyCode code = encodeKey(key);
  const auto nodeAt = [&children](std::uint32_t position) {
    return children.searchOrder.empty() ? position : children.searchOrder[position];
  };
  std::uint32_t low = parents[parent].firstChild;
  std::uint32_t high = parents[parent + 1].firstChild;
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    if (children.nodes[nodeAt(middle)].keyPrefix < code.prefix) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  // Here low is the first position whose prefix is not below the key's. Keys such as "abcdefgh1"
  // and "abcdefgh2" tie on the prefix, so their full texts are compared.
  for (const std::uint32_t end = parents[parent + 1].firstChild; low < end; ++low) {
    const std::uint32_t node = nodeAt(low);
    const Node& candidate = children.nodes[node];
    if (candidate.keyPrefix != code.prefix) break;
    if (candidate.longKey == code.isLong && (!code.isLong || longKeyOf(children, node) == key)) {
      return node;
    }
  }
  return std::nullopt;
}

std::optional<std::uint32_t> IdTree::findTopElement(std::string_view key) const {
  // A finished tree with a root has at least two nodes here, the root and the end node.
  if (levels_[0].nodes.size() < 2) return std::nullopt;
  return findChild(1, 0, key);
}

std::optional<std::string_view> IdTree::findName(std::span<const std::string_view> keys) const {
  if (levels_[0].nodes.size() < 2) return std::nullopt;
  if (keys.size() > kDeepestKeptLevel) return std::nullopt;
  int level = 0;
  std::uint32_t current = 0;
  for (std::string_view key : keys) {
    const std::optional<std::uint32_t> child = findChild(++level, current, key);
    if (!child) return std::nullopt;
    current = *child;
  }
  const Level& reached = levels_[level];
  const Node& node = reached.nodes[current];
  if (!node.hasName) return std::nullopt;
  std::string_view name = entryOf(reached, current);
  // The entry holds length, key and name in turn: a nine-byte key takes 4 + 9 = 13 bytes off the
  // front.
  if (node.longKey) name.remove_prefix(sizeof(std::uint32_t) + longKeyOf(reached, current).size());
  return name;
}

std::size_t IdTree::memoryUse() const {
  std::size_t bytes = 0;
  for (const Level& level : levels_) {
    bytes += level.nodes.bytesHeld() + level.entries.bytesHeld() +
             level.searchOrder.capacity() * sizeof(std::uint32_t);
  }
  return bytes;
}
