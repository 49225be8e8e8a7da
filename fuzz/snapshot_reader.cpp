// The snapshot reader on any text: it describes a machine, whose every class then answers a
// query for all its properties, or it refuses the text with a SnapshotError.
#include "platform/wmi/snapshot/snapshot_reader.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/wmi/snapshot/snapshot_provider.h"
#include "platform/wmi/utf8_text.h"
#include "platform/wmi/wql_evaluator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream xml(std::string(reinterpret_cast<const char*>(data), size));
  SnapshotMachine described;
  try {
    described = readSnapshot(xml, "fuzz input");
  } catch (const SnapshotError&) {
    return 0;
  }
  std::vector<std::string> classNames;
  for (const SnapshotClass& wmiClass : described.classes) {
    classNames.push_back(wmiClass.definition.name);
  }
  const SnapshotProvider machine(std::move(described));
  for (const WmiStep step : {WmiStep::ComInitialisation, WmiStep::Security, WmiStep::Locator,
                             WmiStep::Connect, WmiStep::ProxyBlanket}) {
    machine.stepResult(step);
  }
  for (const std::string& name : classNames) {
    WqlResult result;
    evaluateWql(machine, wideFromUtf8("Select * From " + name), result);
  }
  return 0;
}
