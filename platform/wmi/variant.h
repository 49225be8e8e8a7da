#pragma once

#if defined(_WIN32) && !defined(RVB_WMI_STAND_IN)
// The system's own OLE Automation variants.
#include <oleauto.h>
#else
#include "platform/wmi/bstr.h"
#include "platform/wmi/com_types.h"
#include "platform/wmi/hresult.h"

using VARTYPE = USHORT;
using VARIANT_BOOL = SHORT;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_NULL = 1;
constexpr VARTYPE VT_I2 = 2;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_R4 = 4;
constexpr VARTYPE VT_R8 = 5;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_BOOL = 11;
constexpr VARTYPE VT_I1 = 16;
constexpr VARTYPE VT_UI1 = 17;
constexpr VARTYPE VT_UI2 = 18;
constexpr VARTYPE VT_UI4 = 19;
constexpr VARTYPE VT_I8 = 20;
constexpr VARTYPE VT_UI8 = 21;
constexpr VARTYPE VT_ARRAY = 0x2000;

struct SAFEARRAY;

struct VARIANT {
  VARTYPE vt;
  union {
    char cVal;
    BYTE bVal;
    SHORT iVal;
    USHORT uiVal;
    LONG lVal;
    ULONG ulVal;
    LONGLONG llVal;
    ULONGLONG ullVal;
    FLOAT fltVal;
    DOUBLE dblVal;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
    SAFEARRAY* parray;
  };
};

// Makes the variant empty without freeing anything it held.
void VariantInit(VARIANT* value);

// Frees what the variant holds (string or array) and makes it empty.
HRESULT VariantClear(VARIANT* value);

// Converts `source` into `destination` (which may be the same variant). Only the conversion to
// VT_BSTR with flags 0 is offered, with the texts Windows gives: integers in decimal, booleans
// as "-1" and "0" (a boolean converts as a 16-bit integer without the alphabetic flag), reals
// with up to 7 (VT_R4) or 15 (VT_R8) significant digits, VT_EMPTY as "". VT_NULL and arrays
// fail with DISP_E_TYPEMISMATCH; other flags or targets with E_INVALIDARG.
HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, USHORT flags, VARTYPE type);
#endif

// Owns a variant and clears it when it goes away.
class ScopedVariant {
 public:
  ScopedVariant() { VariantInit(&value_); }
  ~ScopedVariant() { VariantClear(&value_); }
  ScopedVariant(const ScopedVariant&) = delete;
  ScopedVariant& operator=(const ScopedVariant&) = delete;

  VARIANT* get() { return &value_; }
  const VARIANT& operator*() const { return value_; }
  const VARIANT* operator->() const { return &value_; }

 private:
  VARIANT value_;
};
