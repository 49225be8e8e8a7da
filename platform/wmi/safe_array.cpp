/*
 * Supplies the OLE Automation array calls for vectors of one dimension. Creation fixes the element
 * size and storage, and access and release of the data raise and lower a lock count that
 * destruction checks.
 */
#include "platform/wmi/safe_array.h"

#include <cstring>

namespace {

ULONG elementSizeOf(VARTYPE type) {
  switch (type) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
      return 8;
    case VT_BSTR:
      return sizeof(BSTR);
    default:
      // Zero marks a type that cannot be stored, and creation then returns nullptr.
      return 0;
  }
}

}  // namespace

SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG elements) {
  ULONG elementSize = elementSizeOf(type);
  if (elementSize == 0) return nullptr;
  auto* data = new unsigned char[elements * elementSize];
  // Zeroed BSTR slots are null strings, which SysFreeString accepts, so a partly filled array can
  // be destroyed.
  std::memset(data, 0, elements * elementSize);
  return new SAFEARRAY{type, elementSize, elements, lowerBound, 0, data};
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
  if (!array) return S_OK;
  // A locked array is left whole, so the caller can unlock it and try again.
  if (array->locks > 0) return DISP_E_ARRAYISLOCKED;
  if (array->vt == VT_BSTR) {
    auto* strings = static_cast<BSTR*>(array->data);
    for (ULONG index = 0; index < array->elements; ++index) SysFreeString(strings[index]);
  }
  delete[] static_cast<unsigned char*>(array->data);
  delete array;
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
  if (!array || !data) return E_INVALIDARG;
  ++array->locks;
  *data = array->data;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) {
  if (!array) return E_INVALIDARG;
  // Refused so that the unsigned count cannot wrap below zero.
  if (array->locks == 0) return E_UNEXPECTED;
  --array->locks;
  return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, unsigned dimension, LONG* bound) {
  if (!array || !bound) return E_INVALIDARG;
  if (dimension != 1) return DISP_E_BADINDEX;
  *bound = array->lowerBound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, unsigned dimension, LONG* bound) {
  if (!array || !bound) return E_INVALIDARG;
  if (dimension != 1) return DISP_E_BADINDEX;
  *bound = array->lowerBound + static_cast<LONG>(array->elements) - 1;
  return S_OK;
}
