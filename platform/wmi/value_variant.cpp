/*
 * Converts a typed WMI value into a VARIANT. The CIM element type selects a variant type, which
 * then decides both the width written and the place it is written to. Scalars and array elements
 * share the same storing routine: a scalar goes into the matching union member, an array element
 * into its cell of a new SAFEARRAY.
 */
#include "platform/wmi/value_variant.h"

#include <cstring>
#include <string>

#include "platform/wmi/safe_array.h"

namespace {

// As WMI hands values over: uint16 and uint32 in a signed VT_I4 like sint32 (a uint32 from 2^31
// on with the bits of a negative number), 64-bit integers as decimal text.
VARTYPE variantTypeOf(CIMTYPE type) {
  switch (type) {
    case CIM_UINT8:
      return VT_UI1;
    case CIM_SINT8:
    case CIM_SINT16:
    case CIM_CHAR16:
      return VT_I2;
    // A signed 16-bit VT_I2 could not hold 65535, so uint16 takes the wider type.
    case CIM_UINT16:
    case CIM_SINT32:
    case CIM_UINT32:
      return VT_I4;
    case CIM_REAL32:
      return VT_R4;
    case CIM_REAL64:
      return VT_R8;
    case CIM_BOOLEAN:
      return VT_BOOL;
    default:
      return VT_BSTR;
  }
}

std::wstring textOf(const WmiValue::Scalar& scalar) {
  if (auto text = std::get_if<std::wstring>(&scalar)) return *text;
  if (auto integer = std::get_if<std::int64_t>(&scalar)) return std::to_wstring(*integer);
  return std::to_wstring(std::get<std::uint64_t>(scalar));
}

// Stores one scalar of variant type `type` at `slot`, the storage of a union member or an
// array element.
void store(VARTYPE type, const WmiValue::Scalar& scalar, void* slot) {
  // Copies exactly the bytes of the argument's type, so the cast in each case sets how much of the
  // slot is overwritten; it must match the width of the variant type.
  auto copy = [slot](auto number) { std::memcpy(slot, &number, sizeof number); };
  switch (type) {
    case VT_UI1:
      copy(static_cast<BYTE>(std::get<std::int64_t>(scalar)));
      break;
    case VT_I2:
      // A char16 above 32767 wraps to a negative number here: 65535 is stored as -1.
      copy(static_cast<SHORT>(std::get<std::int64_t>(scalar)));
      break;
    case VT_I4:
      copy(static_cast<LONG>(std::get<std::int64_t>(scalar)));
      break;
    case VT_R4:
      copy(static_cast<FLOAT>(std::get<double>(scalar)));
      break;
    case VT_R8:
      copy(std::get<double>(scalar));
      break;
    case VT_BOOL:
      copy(std::get<bool>(scalar) ? VARIANT_TRUE : VARIANT_FALSE);
      break;
    default:
      // The slot receives the string pointer itself, so the new string belongs to the variant or
      // array that holds the slot.
      copy(SysAllocString(textOf(scalar)));
      break;
  }
}

void* slotOf(VARIANT& variant, VARTYPE type) {
  switch (type) {
    case VT_UI1:
      return &variant.bVal;
    case VT_I2:
      return &variant.iVal;
    case VT_I4:
      return &variant.lVal;
    case VT_R4:
      return &variant.fltVal;
    case VT_R8:
      return &variant.dblVal;
    case VT_BOOL:
      return &variant.boolVal;
    default:
      return &variant.bstrVal;
  }
}

}  // namespace

void variantFromWmiValue(const WmiValue& value, VARIANT& variant) {
  if (value.isNull()) {
    // A null array also becomes plain VT_NULL, without the array flag; an empty array does keep
    // the flag.
    variant.vt = VT_NULL;
    return;
  }
  VARTYPE elementType = variantTypeOf(cimElementType(value.type()));
  if (!value.isArray()) {
    variant.vt = elementType;
    store(elementType, value.scalar(), slotOf(variant, elementType));
    return;
  }
  const auto& elements = value.elements();
  SAFEARRAY* array = SafeArrayCreateVector(elementType, 0, static_cast<ULONG>(elements.size()));
  auto* data = static_cast<unsigned char*>(array->data);
  for (std::size_t index = 0; index < elements.size(); ++index) {
    // Cells lie `elementSize` bytes apart, so the third VT_I4 element starts at byte 8.
    store(elementType, elements[index], data + index * array->elementSize);
  }
  variant.vt = VT_ARRAY | elementType;
  variant.parray = array;
}
