/*
 * Serves a recorded machine as a WMI provider. Both factories parse XML into a SnapshotMachine
 * that is not changed afterwards, and the queries about a class go through find(), so they share
 * its rule for matching names. A class or step without a record counts as free of faults.
 */
#include "platform/wmi/snapshot/snapshot_provider.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/fstream.hpp>

#include "platform/wmi/snapshot/snapshot_reader.h"

SnapshotProvider::SnapshotProvider(SnapshotMachine machine) : machine_(std::move(machine)) {}

std::shared_ptr<SnapshotProvider> SnapshotProvider::loadFile(const boost::filesystem::path& file) {
  boost::filesystem::ifstream stream(file);
  if (!stream) throw SnapshotError(file.string() + ": cannot be opened");
  // The file name goes along so that the reader's messages can say which file they are about.
  return std::make_shared<SnapshotProvider>(readSnapshot(stream, file.string()));
}

std::shared_ptr<SnapshotProvider> SnapshotProvider::fromXml(std::string_view xml) {
  std::istringstream stream{std::string(xml)};
  return std::make_shared<SnapshotProvider>(readSnapshot(stream, "snapshot"));
}

// The pointer leads into machine_ and is valid as long as this provider lives; the public methods
// return copies of what it points to.
const SnapshotClass* SnapshotProvider::find(std::string_view className) const {
  auto found = std::find_if(
      machine_.classes.begin(), machine_.classes.end(), [&](const SnapshotClass& candidate) {
        // WMI class names ignore case, so "win32_bios" finds "Win32_BIOS".
        return boost::algorithm::iequals(candidate.definition.name, className);
      });
  return found == machine_.classes.end() ? nullptr : &*found;
}

std::optional<WmiClassDefinition> SnapshotProvider::findClass(std::string_view className) const {
  const SnapshotClass* found = find(className);
  return found ? std::optional<WmiClassDefinition>(found->definition) : std::nullopt;
}

std::vector<WmiInstance> SnapshotProvider::instances(const WmiClassDefinition& wmiClass) const {
  const SnapshotClass* found = find(wmiClass.name);
  // An unknown class gives an empty list, just like a known class without instances.
  return found ? found->instances : std::vector<WmiInstance>();
}

HRESULT SnapshotProvider::stepResult(WmiStep step) const {
  auto fault = machine_.stepFaults.find(step);
  return fault == machine_.stepFaults.end() ? S_OK : fault->second;
}

HRESULT SnapshotProvider::queryResult(const WmiClassDefinition& wmiClass) const {
  const SnapshotClass* found = find(wmiClass.name);
  return found ? found->queryFault : S_OK;
}

std::optional<WmiEnumerationFault> SnapshotProvider::enumerationFault(
    const WmiClassDefinition& wmiClass) const {
  const SnapshotClass* found = find(wmiClass.name);
  return found ? found->enumerationFault : std::nullopt;
}
