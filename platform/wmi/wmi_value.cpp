/*
 * Builds WMI values whose payload agrees with their CIM type. Factories that take a type at run
 * time check it and throw std::invalid_argument on a mismatch, while those whose parameter already
 * fixes the type construct directly. The payload is either empty for null, one scalar, or a vector
 * of scalars, and array types carry CIM_FLAG_ARRAY on top of the element type.
 */
#include "platform/wmi/wmi_value.h"

#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// Both bounds are inclusive.
struct IntegerRange {
  std::int64_t lowest;
  std::int64_t highest;
};

// Covers the integer types held as std::int64_t. CIM_UINT64 gives nullopt because its upper half
// does not fit; it has its own scalar alternative and is handled separately.
std::optional<IntegerRange> integerRange(CIMTYPE type) {
  switch (type) {
    case CIM_SINT8:
      return IntegerRange{-128, 127};
    case CIM_UINT8:
      return IntegerRange{0, 255};
    case CIM_SINT16:
      return IntegerRange{-32768, 32767};
    case CIM_UINT16:
    case CIM_CHAR16:
      return IntegerRange{0, 65535};
    case CIM_SINT32:
      return IntegerRange{std::numeric_limits<std::int32_t>::min(),
                          std::numeric_limits<std::int32_t>::max()};
    case CIM_UINT32:
      return IntegerRange{0, std::numeric_limits<std::uint32_t>::max()};
    case CIM_SINT64:
      return IntegerRange{std::numeric_limits<std::int64_t>::min(),
                          std::numeric_limits<std::int64_t>::max()};
    default:
      return std::nullopt;
  }
}

bool isKnownScalarType(CIMTYPE type) {
  return integerRange(type) || isCimTextType(type) || type == CIM_UINT64 || type == CIM_REAL32 ||
         type == CIM_REAL64 || type == CIM_BOOLEAN;
}

}  // namespace

bool fitsCimType(CIMTYPE type, const WmiValue::Scalar& scalar) {
  if (auto range = integerRange(type)) {
    auto integer = std::get_if<std::int64_t>(&scalar);
    // The scalar must hold the right alternative as well as a value in range: for CIM_SINT8, 127
    // passes, 128 fails, and a double 5.0 fails too.
    return integer && *integer >= range->lowest && *integer <= range->highest;
  }
  if (isCimTextType(type)) return std::holds_alternative<std::wstring>(scalar);
  if (type == CIM_UINT64) return std::holds_alternative<std::uint64_t>(scalar);
  if (type == CIM_REAL32 || type == CIM_REAL64) return std::holds_alternative<double>(scalar);
  if (type == CIM_BOOLEAN) return std::holds_alternative<bool>(scalar);
  return false;
}

WmiValue::WmiValue(CIMTYPE type, std::variant<std::monostate, Scalar, std::vector<Scalar>> payload)
    : type_(type), payload_(std::move(payload)) {}

WmiValue WmiValue::of(CIMTYPE type, Scalar scalar) {
  if (!fitsCimType(type, scalar)) throw std::invalid_argument("value does not fit its CIM type");
  return WmiValue(type, std::move(scalar));
}

WmiValue WmiValue::null(CIMTYPE type) {
  // Only the element type is checked, so a null may have a scalar or an array type.
  if (!isKnownScalarType(cimElementType(type))) {
    throw std::invalid_argument("not a CIM type of a property value");
  }
  return WmiValue(type, std::monostate{});
}

WmiValue WmiValue::string(std::wstring text) {
  return WmiValue(CIM_STRING, Scalar(std::move(text)));
}

// The text is stored as given; its datetime format is not checked.
WmiValue WmiValue::datetime(std::wstring cimDatetime) {
  return WmiValue(CIM_DATETIME, Scalar(std::move(cimDatetime)));
}

WmiValue WmiValue::reference(std::wstring objectPath) {
  return WmiValue(CIM_REFERENCE, Scalar(std::move(objectPath)));
}

WmiValue WmiValue::boolean(bool value) { return WmiValue(CIM_BOOLEAN, Scalar(value)); }

WmiValue WmiValue::uint64(std::uint64_t value) { return WmiValue(CIM_UINT64, Scalar(value)); }

WmiValue WmiValue::integer(CIMTYPE type, std::int64_t value) {
  // Rejects CIM_UINT64 too, which has to go through `uint64`. The range check itself follows in
  // `of`.
  if (!integerRange(type)) throw std::invalid_argument("not an integer CIM type");
  return of(type, value);
}

WmiValue WmiValue::real(CIMTYPE type, double value) {
  if (type != CIM_REAL32 && type != CIM_REAL64) throw std::invalid_argument("not a real CIM type");
  // The double is kept at full precision even for CIM_REAL32; no range is checked here.
  return WmiValue(type, Scalar(value));
}

WmiValue WmiValue::stringArray(std::vector<std::wstring> elements) {
  // Moves each string out of the by-value parameter instead of copying it.
  std::vector<Scalar> scalars(std::make_move_iterator(elements.begin()),
                              std::make_move_iterator(elements.end()));
  return WmiValue(CIM_STRING | CIM_FLAG_ARRAY, std::move(scalars));
}

WmiValue WmiValue::array(CIMTYPE elementType, std::vector<Scalar> elements) {
  // The element type must come without the array flag, which is added below once the elements have
  // passed.
  if (isCimArray(elementType) || !isKnownScalarType(elementType)) {
    throw std::invalid_argument("not a CIM type of an array element");
  }
  // One unfit element rejects the whole array. An empty vector passes and gives an empty array,
  // which is distinct from null.
  for (const Scalar& element : elements) {
    if (!fitsCimType(elementType, element)) {
      throw std::invalid_argument("array element does not fit its CIM type");
    }
  }
  return WmiValue(elementType | CIM_FLAG_ARRAY, std::move(elements));
}
