#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ids/id_tree.h"
#include "ids/quick_id_file_reader.h"

// An id file's tree whose levels below the root's children are read when first asked for. The
// root and its children (the vendors) are held from the start. The first time a lookup goes
// below a child, the child's text is read again and held the same way: the child and its own
// children (a vendor's devices), each to be read when a lookup goes below it (a device's
// subsystems). The public databases name thousands of vendors and tens of thousands of
// subsystems, and a run asks about a few dozen devices of a handful of vendors.
class SectionedIdTree {
 public:
  // At most `room` bytes from `offset` of the text the index was made from, into `into`: how
  // many, 0 at its end; nullopt when it can no longer be read.
  using TextReader =
      std::function<std::optional<std::size_t>(std::uint64_t offset, char* into, std::size_t room)>;

  // A tree that holds every level already.
  explicit SectionedIdTree(IdTree whole);
  // The root and its children as quickIndexIdFile gives them, and where to read their text.
  SectionedIdTree(IdTree top, std::vector<TextExtent> childExtents, TextReader read);

  // As IdTree::findName. Below a child whose text no longer reads as the same element (the
  // file changed since it was indexed) there is nothing.
  std::optional<std::string> findName(std::initializer_list<std::string_view> keys) const;

  // Bytes held, for measuring; grows as children are read.
  std::size_t memoryUse() const;

 private:
  std::optional<std::string> findName(std::span<const std::string_view> keys) const;
  const SectionedIdTree& below(std::uint32_t child, std::string_view key) const;

  IdTree top_;
  std::vector<TextExtent> childExtents_;
  TextReader read_;  // empty when top_ holds every level
  // Lookups may come from several threads; the children read so far, by place below the root
  // (empty until a lookup first goes below a child).
  std::unique_ptr<std::mutex> mutex_ = std::make_unique<std::mutex>();
  mutable std::vector<std::unique_ptr<SectionedIdTree>> children_;
};
