// The fast id-file loader on any text: it either leaves the text to the full reader or yields a
// tree whose lookups stay inside it; read a few bytes at a time, it decides and indexes as it
// does on the whole text.
#include "ids/quick_id_file_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

[[noreturn]] void differ(const char* what) {
  std::fprintf(stderr, "Read in pieces, the index differs: %s\n", what);
  std::abort();
}

void compareWithPieces(const std::string& text, std::size_t pieceSize) {
  std::size_t next = 0;
  const QuickReadResult pieces = quickIndexIdFile(
      [&](char* into, std::size_t room) -> std::optional<std::size_t> {
        const std::size_t count = std::min({pieceSize, room, text.size() - next});
        text.copy(into, count, next);
        next += count;
        return count;
      },
      "PciIds");
  const QuickReadResult whole = quickIndexIdFile(text, "PciIds");
  if (pieces.understood != whole.understood) differ("understood");
  if (pieces.root.has_value() != whole.root.has_value()) differ("root");
  if (pieces.childExtents.size() != whole.childExtents.size()) differ("number of children");
  for (std::size_t i = 0; i < whole.childExtents.size(); ++i) {
    if (pieces.childExtents[i].offset != whole.childExtents[i].offset ||
        pieces.childExtents[i].length != whole.childExtents[i].length) {
      differ("extent of a child");
    }
  }
  if (whole.root && pieces.root->findName({"8086"}) != whole.root->findName({"8086"})) {
    differ("name of a child");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const QuickReadResult result = quickReadIdFile(text, "PciIds");
  compareWithPieces(text, 1 + size % 13);
  if (!result.root) return 0;
  const IdTree& tree = *result.root;
  // The shapes of the lookups the checker makes: vendor, device, subsystem.
  tree.findName({"8086"});
  tree.findName({"8086", "1e31"});
  tree.findName({"8086", "1e31", "17aa21fa"});
  tree.findName({""});
  tree.memoryUse();
  return 0;
}
