// The WQL evaluator on any query text (UTF-8), over a recorded desktop machine: it answers or
// refuses with a WMI code, and never selects a property the class does not have.
#include "platform/wmi/wql_evaluator.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/wmi/snapshot/snapshot_provider.h"
#include "platform/wmi/utf8_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::shared_ptr<SnapshotProvider> machine =
      SnapshotProvider::loadFile(RVB_FUZZ_SNAPSHOT);
  WqlResult result;
  const HRESULT outcome =
      evaluateWql(*machine, wideFromUtf8({reinterpret_cast<const char*>(data), size}), result);
  if (FAILED(outcome)) return 0;
  for (const std::string& name : result.selected) {
    if (!result.wmiClass.findProperty(name)) std::abort();
  }
  return 0;
}
