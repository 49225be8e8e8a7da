#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ids/append_only_array.h"

// The levels below the root that lookups reach: vendor 1, device 2, subsystem 3; deeper
// elements are not kept.
inline constexpr int kDeepestKeptLevel = 3;

// The root element of an id file with the elements below it, for lookups by element name.
// Keeps only the keys and the names, one table per level. Children are searched in key order;
// among siblings with the same key the first in document order wins.
class IdTree {
 public:
  class Builder;

  // The `name` attribute of the element reached from the root through `keys`, each one
  // element name; nullopt when a step finds nothing or the element has no `name`.
  std::optional<std::string_view> findName(std::span<const std::string_view> keys) const;
  std::optional<std::string_view> findName(std::initializer_list<std::string_view> keys) const {
    return findName(std::span<const std::string_view>(keys.begin(), keys.size()));
  }

  // Where the element that findName({key}) reaches stands among the elements directly below the
  // root, counted in document order; nullopt when there is none.
  std::optional<std::uint32_t> findTopElement(std::string_view key) const;

  // Bytes held, for measuring.
  std::size_t memoryUse() const;

 private:
  // The elements of one level in document order, which groups them by parent. The children of
  // a node, and its bytes in `entries`, end where those of the next node begin; a last node
  // that is no element closes both.
  struct Node {
    std::uint64_t keyPrefix;  // the first eight bytes of the key; the whole key when it is short
    std::uint32_t entry;      // where the node's bytes begin in `entries`: [long key] [name]
    std::uint32_t firstChild : 30;  // in the next level's nodes
    std::uint32_t hasName : 1;
    std::uint32_t longKey : 1;  // the key is in `entries` too, after its length (4 bytes)
  };
  struct Level {
    AppendOnlyArray<Node> nodes;
    AppendOnlyArray<char> entries;
    // Empty when every run of siblings is in key order already, as in the public databases;
    // otherwise the nodes in search order, each run sorted stably by key.
    std::vector<std::uint32_t> searchOrder;
  };

  std::optional<std::uint32_t> findChild(int level, std::uint32_t parent,
                                         std::string_view key) const;
  static std::string_view entryOf(const Level& level, std::uint32_t node);
  static std::string_view longKeyOf(const Level& level, std::uint32_t node);

  std::array<Level, kDeepestKeptLevel + 1> levels_;
};

// Takes the elements of an id file in document order: first the root (level 0), then every
// element at most kDeepestKeptLevel levels below it, each after its parent. At most 2^30
// elements per level, as a text a reader accepts (under 4 GiB) holds.
class IdTree::Builder {
 public:
  void add(int level, std::string_view key, const std::optional<std::string_view>& name);
  IdTree finish() &&;

 private:
  IdTree tree_;
};
