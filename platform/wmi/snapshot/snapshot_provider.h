#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "platform/wmi/snapshot/snapshot_machine.h"
#include "platform/wmi/wmi_provider.h"

// Replays a recorded machine (snapshot_reader.h describes the file) with its faults.
class SnapshotProvider : public WmiProvider {
 public:
  explicit SnapshotProvider(SnapshotMachine machine);

  // The machine described in `file`; throws SnapshotError when it cannot be read.
  static std::shared_ptr<SnapshotProvider> loadFile(const boost::filesystem::path& file);
  // The machine described by `xml` itself; throws SnapshotError.
  static std::shared_ptr<SnapshotProvider> fromXml(std::string_view xml);

  std::optional<WmiClassDefinition> findClass(std::string_view className) const override;
  std::vector<WmiInstance> instances(const WmiClassDefinition& wmiClass) const override;
  HRESULT stepResult(WmiStep step) const override;
  HRESULT queryResult(const WmiClassDefinition& wmiClass) const override;
  std::optional<WmiEnumerationFault> enumerationFault(
      const WmiClassDefinition& wmiClass) const override;

 private:
  const SnapshotClass* find(std::string_view className) const;

  SnapshotMachine machine_;
};
