#include "platform/wmi/com.h"

namespace {

struct Apartment {
  int initialisations = 0;
  DWORD model = COINIT_APARTMENTTHREADED;
};

thread_local Apartment apartment;

}  // namespace

HRESULT CoInitializeEx(void*, DWORD coInit) {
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
