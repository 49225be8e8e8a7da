#include "platform/wmi/provider_locator.h"

#include <string_view>
#include <utility>

#include "platform/wmi/provider_services.h"

namespace {

bool isCimv2(std::wstring_view name) {
  constexpr std::wstring_view kNamespace = L"root\\cimv2";
  if (name.size() != kNamespace.size()) return false;
  for (std::size_t index = 0; index < name.size(); ++index) {
    wchar_t c = name[index];
    if ((c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c) != kNamespace[index]) return false;
  }
  return true;
}

class ProviderLocator : public ComObject<IWbemLocator> {
 public:
  explicit ProviderLocator(std::shared_ptr<const WmiProvider> provider)
      : provider_(std::move(provider)) {}

  HRESULT ConnectServer(const BSTR networkResource, const BSTR, const BSTR, const BSTR, LONG,
                        const BSTR, IWbemContext*, IWbemServices** services) override {
    if (!services || !networkResource) return WBEM_E_INVALID_PARAMETER;
    *services = nullptr;
    if (HRESULT fault = provider_->stepResult(WmiStep::Connect); FAILED(fault)) return fault;
    if (!isCimv2(networkResource)) return WBEM_E_INVALID_NAMESPACE;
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
