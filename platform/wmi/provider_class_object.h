#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/wmi/wbem_interfaces.h"
#include "platform/wmi/wmi_provider.h"

// One result object of a query: the selected properties of `instance`, readable with Get;
// the caller owns the one reference.
IWbemClassObject* createProviderClassObject(
    std::shared_ptr<const WmiClassDefinition> wmiClass,
    std::shared_ptr<const std::vector<std::string>> selected, WmiInstance instance);
