#pragma once

#include <memory>

#include <boost/filesystem/path.hpp>

#include "platform/wmi/snapshot/snapshot_provider.h"
#include "platform/wmi/wmi_provider_registry.h"

// Makes a snapshot machine the active WMI provider for the lifetime of the object, then puts
// the previous provider back. Loading throws SnapshotError.
//
//   ScopedSnapshot machine(snapshotDirectory / "desktop.xml");
//   ScopedSnapshot machine(SnapshotProvider::fromXml(R"(<machine>...</machine>)"));
class ScopedSnapshot {
 public:
  explicit ScopedSnapshot(const boost::filesystem::path& file)
      : ScopedSnapshot(SnapshotProvider::loadFile(file)) {}
  explicit ScopedSnapshot(std::shared_ptr<const SnapshotProvider> provider)
      : provider_(provider), installation_(std::move(provider)) {}

  const SnapshotProvider& provider() const { return *provider_; }

 private:
  std::shared_ptr<const SnapshotProvider> provider_;
  ScopedWmiProvider installation_;
};
