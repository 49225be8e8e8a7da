#include "platform/wmi/com.h"

#include <atomic>
#include <utility>

#include "platform/wmi/provider_locator.h"
#include "platform/wmi/wmi_provider_registry.h"

namespace {

struct Apartment {
  int initialisations = 0;
  DWORD model = COINIT_APARTMENTTHREADED;
};

thread_local Apartment apartment;

std::atomic<bool> securityInitialised{false};

HRESULT simulatedFault(WmiStep step) {
  auto provider = activeWmiProvider();
  return provider ? provider->stepResult(step) : S_OK;
}

}  // namespace

HRESULT CoInitializeEx(void*, DWORD coInit) {
  if (HRESULT fault = simulatedFault(WmiStep::ComInitialisation); FAILED(fault)) return fault;
  if (apartment.initialisations == 0) {
    apartment.model = coInit;
    apartment.initialisations = 1;
    return S_OK;
  }
  if (apartment.model != coInit) return RPC_E_CHANGED_MODE;
  ++apartment.initialisations;
  return S_FALSE;
}

void CoUninitialize() {
  if (apartment.initialisations > 0) --apartment.initialisations;
}

HRESULT CoInitializeSecurity(void*, LONG, void*, void*, DWORD, DWORD, void*, DWORD, void*) {
  if (apartment.initialisations == 0) return CO_E_NOTINITIALIZED;
  if (HRESULT fault = simulatedFault(WmiStep::Security); FAILED(fault)) return fault;
  return securityInitialised.exchange(true) ? RPC_E_TOO_LATE : S_OK;
}

HRESULT CoCreateInstance(REFCLSID classId, IUnknown*, DWORD, REFIID interfaceId, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (apartment.initialisations == 0) return CO_E_NOTINITIALIZED;
  auto provider = activeWmiProvider();
  if (!(classId == CLSID_WbemLocator) || !provider) return REGDB_E_CLASSNOTREG;
  if (!(interfaceId == IID_IWbemLocator)) return E_NOINTERFACE;
  if (HRESULT fault = provider->stepResult(WmiStep::Locator); FAILED(fault)) return fault;
  *object = createProviderLocator(std::move(provider));
  return S_OK;
}

HRESULT CoSetProxyBlanket(IUnknown* proxy, DWORD, DWORD, OLECHAR*, DWORD, DWORD, void*, DWORD) {
  if (!proxy) return E_INVALIDARG;
  if (HRESULT fault = simulatedFault(WmiStep::ProxyBlanket); FAILED(fault)) return fault;
  return S_OK;
}
