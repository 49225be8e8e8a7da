/*
 * Presents one query result as a COM object that is read with Get. A name is first looked up in
 * the selection, then in the class definition for its type, and last in the instance for a
 * recorded failure or a value. The definition and the selection are shared between objects, while
 * each object owns its instance.
 */
#include "platform/wmi/provider_class_object.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/wmi/ascii_case.h"
#include "platform/wmi/value_variant.h"

namespace {

// Widens character by character, which is enough for ASCII property names.
bool sameName(std::wstring_view wide, const std::string& narrow) {
  return equalsIgnoringAsciiCase(wide, std::wstring(narrow.begin(), narrow.end()));
}

class ProviderClassObject : public ComObject<IWbemClassObject> {
 public:
  ProviderClassObject(std::shared_ptr<const WmiClassDefinition> wmiClass,
                      std::shared_ptr<const std::vector<std::string>> selected,
                      WmiInstance instance)
      : wmiClass_(std::move(wmiClass)),
        selected_(std::move(selected)),
        instance_(std::move(instance)) {}

  HRESULT Get(LPCWSTR name, LONG, VARIANT* value, CIMTYPE* type, LONG* flavor) override {
    if (!name) return WBEM_E_INVALID_PARAMETER;
    // A query's objects hold only the properties it selected.
    auto selected =
        std::find_if(selected_->begin(), selected_->end(),
                     [name](const std::string& entry) { return sameName(name, entry); });
    if (selected == selected_->end()) return WBEM_E_NOT_FOUND;
    // The selection may name only properties of the class, because the pointer is used without a
    // null test.
    const WmiPropertyDefinition* property = wmiClass_->findProperty(*selected);
    // A recorded failure wins over any value and leaves the output arguments untouched.
    if (auto failure = instance_.getFailures.find(property->name);
        failure != instance_.getFailures.end()) {
      return failure->second;
    }
    auto found = instance_.values.find(property->name);
    if (found != instance_.values.end() && found->second.type() != property->type) {
      return WBEM_E_TYPE_MISMATCH;
    }
    if (value) {
      // A property without a stored value reads as a null of its declared type, not as an error.
      variantFromWmiValue(
          found != instance_.values.end() ? found->second : WmiValue::null(property->type), *value);
    }
    if (type) *type = property->type;
    if (flavor) *flavor = 0;
    return WBEM_S_NO_ERROR;
  }

 private:
  std::shared_ptr<const WmiClassDefinition> wmiClass_;
  std::shared_ptr<const std::vector<std::string>> selected_;
  WmiInstance instance_;
};

}  // namespace

IWbemClassObject* createProviderClassObject(
    std::shared_ptr<const WmiClassDefinition> wmiClass,
    std::shared_ptr<const std::vector<std::string>> selected, WmiInstance instance) {
  return new ProviderClassObject(std::move(wmiClass), std::move(selected), std::move(instance));
}
