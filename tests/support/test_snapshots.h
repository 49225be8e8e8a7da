#pragma once

#include <string>

#include <boost/filesystem/path.hpp>

// A recorded machine of tests/data/snapshots: "desktop.xml", "virtual_machine.xml",
// "failing_machine.xml". Load it with ScopedSnapshot (platform/wmi/snapshot/scoped_snapshot.h).
inline boost::filesystem::path snapshotFile(const std::string& name) {
  return boost::filesystem::path(RVB_TEST_SNAPSHOT_DIR) / name;
}
