/*
 * Answers name lookups from an index of the root and its children, and reads a child's text again
 * when a lookup first goes below it. findName uses up one key per step: below() gives the child's
 * own SectionedIdTree, which handles the remaining keys the same way. Trees read so far stay in
 * children_, guarded by the mutex.
 */
#include "ids/sectioned_id_tree.h"

#include <algorithm>
#include <span>
#include <utility>

namespace {

std::optional<std::string> copied(std::optional<std::string_view> name) {
  if (!name) return std::nullopt;
  return std::string(*name);
}

}  // namespace

SectionedIdTree::SectionedIdTree(IdTree whole) : top_(std::move(whole)) {}

SectionedIdTree::SectionedIdTree(IdTree top, std::vector<TextExtent> childExtents, TextReader read)
    : top_(std::move(top)), childExtents_(std::move(childExtents)), read_(std::move(read)) {}

std::optional<std::string> SectionedIdTree::findName(
    std::initializer_list<std::string_view> keys) const {
  return findName(std::span(keys.begin(), keys.size()));
}

std::optional<std::string> SectionedIdTree::findName(std::span<const std::string_view> keys) const {
  if (!read_ || keys.size() < 2) return copied(top_.findName(keys));
  if (keys.size() > kDeepestKeptLevel) return std::nullopt;
  const std::optional<std::uint32_t> child = top_.findTopElement(keys.front());
  if (!child) return std::nullopt;
  // Held through the read and the nested lookup, so two threads cannot fill the same slot. The
  // nested tree locks a mutex of its own, so this does not deadlock.
  const std::lock_guard lock(*mutex_);
  return below(*child, keys.front()).findName(keys.subspan(1));
}

const SectionedIdTree& SectionedIdTree::below(std::uint32_t child, std::string_view key) const {
  if (children_.empty()) children_.resize(childExtents_.size());
  std::unique_ptr<SectionedIdTree>& slot = children_.at(child);
  if (slot) return *slot;
  const TextExtent extent = childExtents_[child];
  // The child's text, read as a text of its own.
  TextReader childRead = [read = read_, extent](std::uint64_t offset, char* into,
                                                std::size_t room) -> std::optional<std::size_t> {
    // Also keeps the subtraction below from wrapping around. For a child at 1000 of length 200,
    // asking for 100 bytes from 150 reads 50 bytes from 1150.
    if (offset >= extent.length) return 0;
    return read(extent.offset + offset, into,
                std::min<std::uint64_t>(room, extent.length - offset));
  };
  std::uint64_t done = 0;
  const TextSource childText = [&](char* into, std::size_t room) -> std::optional<std::size_t> {
    const std::optional<std::size_t> got = childRead(done, into, room);
    // A text that ends early is not the one indexed.
    if (!got || (*got == 0 && done < extent.length)) return std::nullopt;
    done += *got;
    return got;
  };
  // The child is the root of its own text.
  QuickReadResult read = quickIndexIdFile(childText, key);
  // A failed read is remembered too: the slot gets an empty tree, so later lookups below this
  // child do not read the text again.
  slot = read.root ? std::make_unique<SectionedIdTree>(
                         std::move(*read.root), std::move(read.childExtents), std::move(childRead))
                   : std::make_unique<SectionedIdTree>(IdTree());
  return *slot;
}

std::size_t SectionedIdTree::memoryUse() const {
  std::size_t bytes = top_.memoryUse() + childExtents_.capacity() * sizeof(TextExtent);
  // Locks parent before child, the same order as findName.
  const std::lock_guard lock(*mutex_);
  bytes += children_.capacity() * sizeof(children_[0]);
  for (const auto& tree : children_) {
    if (tree) bytes += tree->memoryUse();
  }
  return bytes;
}
