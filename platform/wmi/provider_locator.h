#pragma once

#include <memory>

#include "platform/wmi/wbem_interfaces.h"
#include "platform/wmi/wmi_provider.h"

// A WMI locator whose namespace is served by `provider`; the caller owns the one reference.
IWbemLocator* createProviderLocator(std::shared_ptr<const WmiProvider> provider);
