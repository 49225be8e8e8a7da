#pragma once

#include <optional>

#include "platform/wmi/wbem_interfaces.h"
#include "platform/wmi/wmi_provider.h"
#include "platform/wmi/wql_evaluator.h"

// A forward-only enumerator over the objects of a query, with an optional simulated fault;
// the caller owns the one reference.
IEnumWbemClassObject* createProviderEnumerator(WqlResult result,
                                               std::optional<WmiEnumerationFault> fault);
