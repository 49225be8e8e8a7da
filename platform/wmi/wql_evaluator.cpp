/*
 * Answers query text with the instances of one class. The text is parsed first, then its class and
 * property names are looked up in the class definition, and only after that are the provider's
 * instances fetched and filtered. Each check returns its own error code at once. `result` is
 * assigned in one step at the end, so a failed call leaves the caller's object as it was.
 */
#include "platform/wmi/wql_evaluator.h"

#include <optional>

#include "platform/wmi/ascii_case.h"
#include "platform/wmi/wql_query.h"

namespace {

bool isIntegerType(CIMTYPE type) {
  switch (type) {
    case CIM_SINT8:
    case CIM_UINT8:
    case CIM_SINT16:
    case CIM_UINT16:
    case CIM_SINT32:
    case CIM_UINT32:
    case CIM_SINT64:
    case CIM_UINT64:
      return true;
    default:
      return false;
  }
}

// The text a value is compared by: an integer 42 becomes "42", so a literal "042" does not match
// it. Null, arrays, reals and booleans give nullopt.
std::optional<std::wstring> comparableText(const WmiValue& value) {
  if (value.isNull() || value.isArray()) return std::nullopt;
  const WmiValue::Scalar& scalar = value.scalar();
  if (auto text = std::get_if<std::wstring>(&scalar)) return *text;
  if (auto integer = std::get_if<std::int64_t>(&scalar)) return std::to_wstring(*integer);
  if (auto unsignedInteger = std::get_if<std::uint64_t>(&scalar)) {
    return std::to_wstring(*unsignedInteger);
  }
  return std::nullopt;
}

// A missing property and one with nullopt as its text both fail, even against an empty literal.
bool meets(const WmiInstance& instance, const std::string& property, const std::wstring& text) {
  auto value = instance.values.find(property);
  if (value == instance.values.end()) return false;
  std::optional<std::wstring> actual = comparableText(value->second);
  return actual && equalsIgnoringAsciiCase(*actual, text);
}

}  // namespace

HRESULT evaluateWql(const WmiProvider& provider, std::wstring_view queryText, WqlResult& result) {
  std::optional<WqlQuery> query = parseWql(queryText);
  if (!query) return WBEM_E_INVALID_QUERY;
  std::optional<WmiClassDefinition> wmiClass = provider.findClass(query->className);
  if (!wmiClass) return WBEM_E_INVALID_CLASS;

  std::vector<std::string> selected;
  if (query->properties.empty()) {
    for (const WmiPropertyDefinition& property : wmiClass->properties) {
      selected.push_back(property.name);
    }
  }
  for (const std::string& name : query->properties) {
    const WmiPropertyDefinition* property = wmiClass->findProperty(name);
    if (!property) return WBEM_E_INVALID_QUERY;
    selected.push_back(property->name);
  }
  const WmiPropertyDefinition* condition = nullptr;
  if (query->where) {
    condition = wmiClass->findProperty(query->where->property);
    if (!condition || !(isCimTextType(condition->type) || isIntegerType(condition->type))) {
      return WBEM_E_INVALID_QUERY;
    }
  }
  // Asked after the checks above, so a bad query reports its own error even while a fault is set.
  if (HRESULT fault = provider.queryResult(*wmiClass); FAILED(fault)) return fault;

  std::vector<WmiInstance> instances = provider.instances(*wmiClass);
  if (condition) {
    std::erase_if(instances, [&](const WmiInstance& instance) {
      return !meets(instance, condition->name, query->where->text);
    });
  }
  result = WqlResult{std::move(*wmiClass), std::move(selected), std::move(instances)};
  return S_OK;
}
