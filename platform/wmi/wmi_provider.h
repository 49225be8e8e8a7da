#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wmi/cim_type.h"
#include "platform/wmi/hresult.h"
#include "platform/wmi/wmi_value.h"

// The contract between the WMI stand-in and whatever describes a machine (this machine's
// /sys and /proc, or a recorded snapshot). A provider only answers "which classes, which
// instances"; the stand-in does the WQL, the VARIANT conversion and the COM result codes.
// Names of classes and properties compare case-insensitively, as in WMI.

struct WmiPropertyDefinition {
  std::string name;
  CIMTYPE type = CIM_STRING;  // with CIM_FLAG_ARRAY for array properties
};

struct WmiClassDefinition {
  std::string name;
  std::vector<WmiPropertyDefinition> properties;

  // The property of that name regardless of case, or nullptr.
  const WmiPropertyDefinition* findProperty(std::string_view propertyName) const;
};

struct WmiInstance {
  // Keyed by the spelling of the class definition; a property without an entry reads as null.
  // A value's type must be the declared type, else reading it fails with a type mismatch.
  std::map<std::string, WmiValue> values;
  // Simulated faults: reading one of these properties fails with the given code.
  std::map<std::string, HRESULT> getFailures;
};

// The connection steps a provider can make fail, in the order a client takes them.
enum class WmiStep { ComInitialisation, Security, Locator, Connect, ProxyBlanket };

// A simulated fault in one class's enumeration. After `afterObjects` objects, the next request
// fails with `failure` if that is negative (and so does every later one); otherwise the next
// object arrives only after `delay`, so a shorter wait times out (WBEM_S_TIMEDOUT) without
// actually waiting.
struct WmiEnumerationFault {
  std::size_t afterObjects = 0;
  HRESULT failure = S_OK;
  std::chrono::milliseconds delay{0};
};

class WmiProvider {
 public:
  virtual ~WmiProvider() = default;

  // The class of that name, or nullopt when the provider does not know it.
  virtual std::optional<WmiClassDefinition> findClass(std::string_view className) const = 0;

  // The instances of a class that findClass gave, in enumeration order.
  virtual std::vector<WmiInstance> instances(const WmiClassDefinition& wmiClass) const = 0;

  // Fault simulation; a provider of a real machine keeps these defaults (no fault).
  virtual HRESULT stepResult(WmiStep) const { return S_OK; }
  virtual HRESULT queryResult(const WmiClassDefinition&) const { return S_OK; }
  virtual std::optional<WmiEnumerationFault> enumerationFault(const WmiClassDefinition&) const {
    return std::nullopt;
  }
};
