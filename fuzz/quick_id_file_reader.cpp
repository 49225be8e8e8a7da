// The fast id-file loader on any text: it either leaves the text to the full reader or yields a
// tree whose lookups stay inside it.
#include "ids/quick_id_file_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QuickReadResult result =
      quickReadIdFile(std::string(reinterpret_cast<const char*>(data), size), "PciIds");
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
