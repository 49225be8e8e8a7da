// The fast id-file loader against the property tree's XML reader: whatever text the fast one
// reads itself, the full one reads too, with the same name at every path of elements, both in
// the whole tree and in the tree the resolver keeps, whose deeper levels are read on demand.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "ids/quick_id_file_reader.h"
#include "tests/ids/id_lookup_paths.h"

namespace {

const std::string kRoot = "PciIds";

[[noreturn]] void disagree(const std::string& what) {
  std::fprintf(stderr, "The id-file readers disagree: %s\n", what.c_str());
  std::abort();
}

std::string shown(const std::optional<std::string>& name) {
  return name ? "\"" + *name + "\"" : "nothing";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const QuickReadResult quick = quickReadIdFile(text, kRoot);
  if (!quick.understood) return 0;
  const std::optional<boost::property_tree::ptree> document = readWithPropertyTree(text);
  if (!document) disagree("the full reader refuses text the fast one read");
  if (quick.root.has_value() != (document->count(kRoot) > 0)) {
    disagree(quick.root ? "the fast reader found a root element the full one did not"
                        : "the fast reader missed the root element");
  }
  if (!quick.root) return 0;
  const std::optional<SectionedIdTree> sectioned = sectionedTreeOf(text, kRoot);
  if (!sectioned) disagree("the index missed the root element");
  for (const KeyPath& keys : pathsOf(*document)) {
    const std::optional<std::string> full = nameInDocument(*document, kRoot, keys);
    const std::optional<std::string> fast = nameInTree(*quick.root, keys);
    if (fast != full) disagree(describe(keys) + ": " + shown(fast) + " against " + shown(full));
    const std::optional<std::string> onDemand = nameInTree(*sectioned, keys);
    if (onDemand != full) {
      disagree(describe(keys) + " read on demand: " + shown(onDemand) + " against " + shown(full));
    }
  }
  return 0;
}
