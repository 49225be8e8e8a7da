#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/wmi/hresult.h"
#include "platform/wmi/wmi_provider.h"

struct WqlResult {
  WmiClassDefinition wmiClass;
  std::vector<std::string> selected;   // the class's spelling, in request order; all for *
  std::vector<WmiInstance> instances;  // those that meet the Where condition, in provider order
};

// Runs a query (wql_query.h) over `provider` into `result`. WBEM_E_INVALID_QUERY for other text
// or an unknown property (selected or in Where, where only text and integer properties may
// stand), WBEM_E_INVALID_CLASS for an unknown class, or the provider's simulated query fault.
// Text compares case-insensitively in the ASCII letters, integers by their decimal text.
HRESULT evaluateWql(const WmiProvider& provider, std::wstring_view query, WqlResult& result);
