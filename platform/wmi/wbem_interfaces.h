#pragma once

#if defined(_WIN32) && !defined(RVB_WMI_STAND_IN)
// The system's own WMI interfaces.
#include <wbemcli.h>
#else
#include "platform/wmi/bstr.h"
#include "platform/wmi/cim_type.h"
#include "platform/wmi/com_types.h"
#include "platform/wmi/hresult.h"
#include "platform/wmi/variant.h"

// The four WMI interfaces a client uses, with the methods and parameters of Windows.

constexpr LONG WBEM_FLAG_RETURN_IMMEDIATELY = 0x10;
constexpr LONG WBEM_FLAG_FORWARD_ONLY = 0x20;
constexpr LONG WBEM_INFINITE = -1;
constexpr LONG WBEM_NO_WAIT = 0;

class IWbemContext;

class IWbemClassObject : public IUnknown {
 public:
  // Reads one property: its value (VT_NULL when it has none) and its CIM type. Unknown
  // names give WBEM_E_NOT_FOUND.
  virtual HRESULT Get(LPCWSTR name, LONG flags, VARIANT* value, CIMTYPE* type, LONG* flavor) = 0;
};

class IEnumWbemClassObject : public IUnknown {
 public:
  // Waits at most `timeout` ms (or WBEM_INFINITE) for up to `count` objects. WBEM_S_NO_ERROR
  // when all came, WBEM_S_FALSE at the end of the results, WBEM_S_TIMEDOUT when the wait ran
  // out first, a negative code on failure.
  virtual HRESULT Next(LONG timeout, ULONG count, IWbemClassObject** objects, ULONG* returned) = 0;
};

class IWbemServices : public IUnknown {
 public:
  // Runs a query; WBEM_E_INVALID_QUERY_TYPE for a language other than "WQL",
  // WBEM_E_INVALID_CLASS for an unknown class, WBEM_E_INVALID_QUERY for other faults.
  virtual HRESULT ExecQuery(const BSTR queryLanguage, const BSTR query, LONG flags,
                            IWbemContext* context, IEnumWbemClassObject** enumerator) = 0;
};

class IWbemLocator : public IUnknown {
 public:
  // Opens a namespace of the local machine; only "ROOT\CIMV2" exists here.
  virtual HRESULT ConnectServer(const BSTR networkResource, const BSTR user, const BSTR password,
                                const BSTR locale, LONG securityFlags, const BSTR authority,
                                IWbemContext* context, IWbemServices** services) = 0;
};
#endif
