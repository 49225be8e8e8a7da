#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The levels below the root that lookups reach: vendor 1, device 2, subsystem 3; deeper
// elements are not kept.
inline constexpr int kDeepestKeptLevel = 3;

// A run of bytes inside the text an IdTree keeps.
struct TextSpan {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

// One element below the root as a reader met it, in document order.
struct IdElement {
  std::uint32_t parent;          // index of the parent in the same list; the root is element 0
  TextSpan key;                  // the element name
  std::optional<TextSpan> name;  // the first `name` attribute, decoded
};

// The root element of an id file with the elements below it, for lookups by element name.
// Children are searched in key order; among siblings with the same key the first in document
// order wins.
class IdTree {
 public:
  // `elements[0]` is the root; every span points into `text`.
  IdTree(std::string text, const std::vector<IdElement>& elements);

  // The `name` attribute of the element reached from the root through `keys`, each one
  // element name; nullopt when a step finds nothing or the element has no `name`.
  std::optional<std::string_view> findName(std::initializer_list<std::string_view> keys) const;

  // Bytes held, for measuring.
  std::size_t memoryUse() const;

 private:
  struct Node {
    std::uint64_t keyPrefix;  // the first bytes of the key, so that most comparisons stay here
    TextSpan key;
    TextSpan name;  // offset kNoName when the element has no name
    std::uint32_t firstChild;
    std::uint32_t childCount;
  };
  static constexpr std::uint32_t kNoName = UINT32_MAX;

  std::string_view textOf(TextSpan span) const { return {text_.data() + span.offset, span.length}; }
  static std::uint64_t prefixOf(std::string_view key);
  std::optional<std::uint32_t> findChild(const Node& parent, std::string_view key) const;

  std::string text_;
  std::vector<Node> nodes_;  // breadth first, so the children of a node are contiguous
};
