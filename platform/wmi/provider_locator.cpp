/*
 * Plays the WMI locator: it connects callers to the one namespace it knows and hands them a
 * services object over the same provider.
 */
#include "platform/wmi/provider_locator.h"

#include <string_view>
#include <utility>

#include "platform/wmi/ascii_case.h"
#include "platform/wmi/provider_services.h"

namespace {

constexpr std::wstring_view kNamespace = L"ROOT\\CIMV2";

class ProviderLocator : public ComObject<IWbemLocator> {
 public:
  explicit ProviderLocator(std::shared_ptr<const WmiProvider> provider)
      : provider_(std::move(provider)) {}

  HRESULT ConnectServer(const BSTR networkResource, const BSTR, const BSTR, const BSTR, LONG,
                        const BSTR, IWbemContext*, IWbemServices** services) override {
    // The credentials, locale, flags and context are ignored.
    if (!services || !networkResource) return WBEM_E_INVALID_PARAMETER;
    *services = nullptr;
    // The recorded connect fault comes before the namespace check, so it is replayed even for a
    // namespace that does not exist here. Either failure leaves the output null.
    if (HRESULT fault = provider_->stepResult(WmiStep::Connect); FAILED(fault)) return fault;
    if (!equalsIgnoringAsciiCase(networkResource, kNamespace)) return WBEM_E_INVALID_NAMESPACE;
    *services = createProviderServices(provider_);
    return WBEM_S_NO_ERROR;
  }

 private:
  std::shared_ptr<const WmiProvider> provider_;
};

}  // namespace

IWbemLocator* createProviderLocator(std::shared_ptr<const WmiProvider> provider) {
  return new ProviderLocator(std::move(provider));
}
