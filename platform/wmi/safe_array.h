#pragma once

#if defined(_WIN32) && !defined(RVB_WMI_STAND_IN)
// The system's own OLE Automation arrays.
#include <oleauto.h>
#else
#include "platform/wmi/com_types.h"
#include "platform/wmi/hresult.h"
#include "platform/wmi/variant.h"

constexpr HRESULT DISP_E_ARRAYISLOCKED = hresultOf(0x8002000D);
constexpr HRESULT DISP_E_BADINDEX = hresultOf(0x8002000B);

// A one-dimensional array as OLE Automation shapes it: element type, bounds, a lock count
// and the element storage.
struct SAFEARRAY {
  VARTYPE vt;
  ULONG elementSize;
  ULONG elements;
  LONG lowerBound;
  ULONG locks;
  void* data;
};

// A new zero-filled array of `elements` elements of type `type` (VT_BSTR, VT_BOOL, integer
// or real types), or nullptr for another type.
SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG elements);

// Frees the array and, for VT_BSTR, its strings. Fails with DISP_E_ARRAYISLOCKED while the
// data is accessed.
HRESULT SafeArrayDestroy(SAFEARRAY* array);

// Locks the array and gives its element storage; pair with SafeArrayUnaccessData.
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);

// The bounds of dimension 1, the only one.
HRESULT SafeArrayGetLBound(SAFEARRAY* array, unsigned dimension, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, unsigned dimension, LONG* bound);
#endif
