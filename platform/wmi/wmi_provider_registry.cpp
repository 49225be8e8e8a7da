/*
 * Keeps the process-wide provider behind a mutex; callers receive shared ownership, so a provider
 * in use survives its replacement.
 */
#include "platform/wmi/wmi_provider_registry.h"

#include <mutex>

namespace {

std::mutex registryMutex;
std::shared_ptr<const WmiProvider> registeredProvider;

}  // namespace

std::shared_ptr<const WmiProvider> activeWmiProvider() {
  std::lock_guard<std::mutex> guard(registryMutex);
  return registeredProvider;
}

std::shared_ptr<const WmiProvider> installWmiProvider(std::shared_ptr<const WmiProvider> provider) {
  std::lock_guard<std::mutex> guard(registryMutex);
  // After the swap the parameter holds the previous provider.
  registeredProvider.swap(provider);
  return provider;
}
