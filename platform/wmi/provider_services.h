#pragma once

#include <memory>

#include "platform/wmi/wbem_interfaces.h"
#include "platform/wmi/wmi_provider.h"

// The "ROOT\CIMV2" namespace over `provider`; the caller owns the one reference.
IWbemServices* createProviderServices(std::shared_ptr<const WmiProvider> provider);
