#include "ids/id_tree.h"

#include <algorithm>

IdTree::IdTree(std::string text, const std::vector<IdElement>& elements) : text_(std::move(text)) {
  const auto count = static_cast<std::uint32_t>(elements.size());

  // The children of every element, in document order, grouped by parent.
  std::vector<std::uint32_t> childrenBegin(count + 1, 0);
  for (std::uint32_t i = 1; i < count; ++i) ++childrenBegin[elements[i].parent + 1];
  for (std::uint32_t i = 0; i < count; ++i) childrenBegin[i + 1] += childrenBegin[i];
  std::vector<std::uint32_t> children(childrenBegin.back());
  {
    std::vector<std::uint32_t> nextSlot(childrenBegin.begin(), childrenBegin.end() - 1);
    for (std::uint32_t i = 1; i < count; ++i) children[nextSlot[elements[i].parent]++] = i;
  }

  const auto makeNode = [this](const IdElement& element) {
    return Node{prefixOf(textOf(element.key)), element.key,
                element.name.value_or(TextSpan{kNoName, 0}), 0, 0};
  };
  const auto keyOrder = [&](std::uint32_t left, std::uint32_t right) {
    return textOf(elements[left].key) < textOf(elements[right].key);
  };

  std::vector<std::uint32_t> elementOfNode;
  elementOfNode.reserve(count);
  nodes_.reserve(count);
  if (count > 0) {
    nodes_.push_back(makeNode(elements[0]));
    elementOfNode.push_back(0);
  }
  for (std::size_t node = 0; node < nodes_.size(); ++node) {
    const std::uint32_t element = elementOfNode[node];
    const auto begin = children.begin() + childrenBegin[element];
    const auto end = children.begin() + childrenBegin[element + 1];
    // Stable, so that equal keys stay in document order and a search finds the first. The
    // public databases are sorted already.
    if (!std::is_sorted(begin, end, keyOrder)) std::stable_sort(begin, end, keyOrder);
    nodes_[node].firstChild = static_cast<std::uint32_t>(nodes_.size());
    nodes_[node].childCount = static_cast<std::uint32_t>(end - begin);
    for (auto child = begin; child != end; ++child) {
      nodes_.push_back(makeNode(elements[*child]));
      elementOfNode.push_back(*child);
    }
  }
}

// Big-endian and padded with zero bytes, so that comparing prefixes orders keys as comparing
// the texts does, up to ties.
std::uint64_t IdTree::prefixOf(std::string_view key) {
  std::uint64_t prefix = 0;
  for (std::size_t i = 0; i < sizeof prefix; ++i) {
    prefix = (prefix << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  }
  return prefix;
}

std::optional<std::uint32_t> IdTree::findChild(const Node& parent, std::string_view key) const {
  const std::uint64_t prefix = prefixOf(key);
  const auto begin = nodes_.begin() + parent.firstChild;
  const auto end = begin + parent.childCount;
  const auto found = std::lower_bound(begin, end, key, [&](const Node& node, std::string_view k) {
    if (node.keyPrefix != prefix) return node.keyPrefix < prefix;
    return textOf(node.key) < k;
  });
  if (found == end || found->keyPrefix != prefix || textOf(found->key) != key) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(found - nodes_.begin());
}

std::optional<std::string_view> IdTree::findName(
    std::initializer_list<std::string_view> keys) const {
  if (nodes_.empty()) return std::nullopt;
  std::uint32_t current = 0;
  for (std::string_view key : keys) {
    const std::optional<std::uint32_t> child = findChild(nodes_[current], key);
    if (!child) return std::nullopt;
    current = *child;
  }
  const Node& reached = nodes_[current];
  if (reached.name.offset == kNoName) return std::nullopt;
  return textOf(reached.name);
}

std::size_t IdTree::memoryUse() const {
  return text_.capacity() + nodes_.capacity() * sizeof(Node);
}
