/*
 * Runs WQL queries against a provider: the evaluator fills a result, which then moves into a new
 * enumerator together with the fault recorded for its class.
 */
#include "platform/wmi/provider_services.h"

#include <string_view>
#include <utility>

#include "platform/wmi/ascii_case.h"
#include "platform/wmi/provider_enumerator.h"
#include "platform/wmi/wql_evaluator.h"

namespace {

constexpr std::wstring_view kQueryLanguage = L"WQL";

class ProviderServices : public ComObject<IWbemServices> {
 public:
  explicit ProviderServices(std::shared_ptr<const WmiProvider> provider)
      : provider_(std::move(provider)) {}

  HRESULT ExecQuery(const BSTR queryLanguage, const BSTR query, LONG, IWbemContext*,
                    IEnumWbemClassObject** enumerator) override {
    if (!enumerator || !queryLanguage || !query) return WBEM_E_INVALID_PARAMETER;
    *enumerator = nullptr;
    if (!equalsIgnoringAsciiCase(queryLanguage, kQueryLanguage)) return WBEM_E_INVALID_QUERY_TYPE;
    WqlResult result;
    // A failed evaluation goes to the caller as it is, with the output already null and no
    // enumerator made.
    if (HRESULT evaluated = evaluateWql(*provider_, query, result); FAILED(evaluated)) {
      return evaluated;
    }
    // Has to be fetched before the next statement, which moves the class definition out of the
    // result.
    auto fault = provider_->enumerationFault(result.wmiClass);
    *enumerator = createProviderEnumerator(std::move(result), fault);
    return WBEM_S_NO_ERROR;
  }

 private:
  std::shared_ptr<const WmiProvider> provider_;
};

}  // namespace

IWbemServices* createProviderServices(std::shared_ptr<const WmiProvider> provider) {
  return new ProviderServices(std::move(provider));
}
