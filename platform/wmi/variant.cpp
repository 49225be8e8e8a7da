/*
 * Implements the variant lifecycle and the conversion to text. Conversion first builds the
 * complete text from the source, then clears the destination and hands it the new string. A
 * variant's `vt` decides which union member is read and what must be freed, so it has to agree
 * with the stored data at every step.
 */
#include "platform/wmi/variant.h"

#include <optional>
#include <string>

#include "platform/wmi/real_number.h"
#include "platform/wmi/safe_array.h"

namespace {

std::wstring decimal(auto number) { return std::to_wstring(number); }

// Windows writes reals with a fixed number of significant digits, in exponent form
// ("1E+20") only when the plain form would be too long.
std::wstring realWideText(double number, int significantDigits) {
  const std::string text = realText(number, significantDigits);
  return std::wstring(text.begin(), text.end());
}

std::optional<std::wstring> textOf(const VARIANT& value) {
  switch (value.vt) {
    case VT_EMPTY:
      return std::wstring();
    case VT_I1:
      return decimal(static_cast<int>(value.cVal));
    case VT_UI1:
      return decimal(static_cast<unsigned>(value.bVal));
    case VT_I2:
      return decimal(value.iVal);
    case VT_UI2:
      return decimal(value.uiVal);
    case VT_I4:
      return decimal(value.lVal);
    case VT_UI4:
      return decimal(value.ulVal);
    case VT_I8:
      return decimal(value.llVal);
    case VT_UI8:
      return decimal(value.ullVal);
    case VT_R4:
      return realWideText(value.fltVal, 7);
    case VT_R8:
      return realWideText(value.dblVal, 15);
    case VT_BOOL:
      return decimal(value.boolVal);
    case VT_BSTR:
      // A null BSTR reads as empty text. Taking the length from the BSTR instead of searching for
      // a terminator keeps embedded null characters.
      return std::wstring(value.bstrVal ? value.bstrVal : L"", SysStringLen(value.bstrVal));
    default:
      return std::nullopt;
  }
}

}  // namespace

void VariantInit(VARIANT* value) { value->vt = VT_EMPTY; }

HRESULT VariantClear(VARIANT* value) {
  if (!value) return E_INVALIDARG;
  // The flag is tested first because an array of strings has type 0x2008, which is not equal to
  // VT_BSTR.
  if (value->vt & VT_ARRAY) {
    HRESULT result = SafeArrayDestroy(value->parray);
    // On failure `vt` stays as it was, so the variant still refers to its array.
    if (FAILED(result)) return result;
  } else if (value->vt == VT_BSTR) {
    SysFreeString(value->bstrVal);
  }
  value->vt = VT_EMPTY;
  return S_OK;
}

HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, USHORT flags, VARTYPE type) {
  if (!destination || !source || flags != 0 || type != VT_BSTR) return E_INVALIDARG;
  if (source->vt == VT_NULL || (source->vt & VT_ARRAY)) return DISP_E_TYPEMISMATCH;
  std::optional<std::wstring> text = textOf(*source);
  if (!text) return DISP_E_TYPEMISMATCH;
  // The new string must exist before the clear, since source and destination may be the same
  // variant.
  BSTR converted = SysAllocString(*text);
  HRESULT cleared = VariantClear(destination);
  if (FAILED(cleared)) {
    // Nothing else owns the converted string yet, so it is freed here.
    SysFreeString(converted);
    return cleared;
  }
  destination->vt = VT_BSTR;
  destination->bstrVal = converted;
  return S_OK;
}
