#pragma once

#include <map>
#include <optional>
#include <vector>

#include "platform/wmi/hresult.h"
#include "platform/wmi/wmi_provider.h"

// A recorded machine: its classes with their instances, and the faults to replay.
struct SnapshotClass {
  WmiClassDefinition definition;
  std::vector<WmiInstance> instances;
  HRESULT queryFault = S_OK;
  std::optional<WmiEnumerationFault> enumerationFault;
};

struct SnapshotMachine {
  std::vector<SnapshotClass> classes;
  std::map<WmiStep, HRESULT> stepFaults;
};
