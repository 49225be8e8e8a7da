#pragma once

#include <memory>
#include <utility>

#include "platform/wmi/wmi_provider.h"

// The provider behind the WMI stand-in, one per process. Null until the program or a test
// installs one; without a provider the WMI locator cannot be created (REGDB_E_CLASSNOTREG).
std::shared_ptr<const WmiProvider> activeWmiProvider();

// Makes `provider` the active one and returns the one it replaces.
std::shared_ptr<const WmiProvider> installWmiProvider(std::shared_ptr<const WmiProvider> provider);

// Installs a provider for the lifetime of the object and then puts the previous one back.
class ScopedWmiProvider {
 public:
  explicit ScopedWmiProvider(std::shared_ptr<const WmiProvider> provider)
      : previous_(installWmiProvider(std::move(provider))) {}
  ~ScopedWmiProvider() { installWmiProvider(std::move(previous_)); }
  ScopedWmiProvider(const ScopedWmiProvider&) = delete;
  ScopedWmiProvider& operator=(const ScopedWmiProvider&) = delete;

 private:
  std::shared_ptr<const WmiProvider> previous_;
};
