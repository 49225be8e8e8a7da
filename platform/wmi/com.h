#pragma once

#if defined(_WIN32) && !defined(RVB_WMI_STAND_IN)
// The system's own COM calls and WMI class ids.
#include <objbase.h>
#include <wbemcli.h>
#else
#include "platform/wmi/com_types.h"
#include "platform/wmi/hresult.h"

// The COM calls a WMI client makes, over the active WMI provider (wmi_provider_registry.h),
// which may make any of them fail as a simulated fault.

constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

constexpr DWORD RPC_C_AUTHN_LEVEL_DEFAULT = 0;
constexpr DWORD RPC_C_AUTHN_LEVEL_CALL = 3;
constexpr DWORD RPC_C_IMP_LEVEL_IMPERSONATE = 3;
constexpr DWORD RPC_C_AUTHN_WINNT = 10;
constexpr DWORD RPC_C_AUTHZ_NONE = 0;
constexpr DWORD EOAC_NONE = 0;

// {4590F811-1D3A-11D0-891F-00AA004B2E24}
constexpr CLSID CLSID_WbemLocator = {
    0x4590F811, 0x1D3A, 0x11D0, {0x89, 0x1F, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
// {DC12A687-737F-11CF-884D-00AA004B2E24}
constexpr IID IID_IWbemLocator = {
    0xDC12A687, 0x737F, 0x11CF, {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};

// Counts initialisations per thread: the first gives S_OK, each further one with the same
// model S_FALSE, one with the other model RPC_E_CHANGED_MODE (and is not counted).
HRESULT CoInitializeEx(void* reserved, DWORD coInit);

// Undoes one counted initialisation of the calling thread; does nothing when there is none.
void CoUninitialize();

// Sets the process's security once: S_OK the first time, RPC_E_TOO_LATE on every later call;
// CO_E_NOTINITIALIZED on a thread without COM.
HRESULT CoInitializeSecurity(void* securityDescriptor, LONG authenticationServices,
                             void* authenticationServiceList, void* reserved1,
                             DWORD authenticationLevel, DWORD impersonationLevel,
                             void* authenticationList, DWORD capabilities, void* reserved3);

// Creates the WMI locator (CLSID_WbemLocator as IID_IWbemLocator) into `object`.
// REGDB_E_CLASSNOTREG for another class or when no WMI provider is installed,
// E_NOINTERFACE for another interface, CO_E_NOTINITIALIZED on a thread without COM.
HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID interfaceId,
                         void** object);

// Sets the security of calls through a proxy; E_INVALIDARG without one.
HRESULT CoSetProxyBlanket(IUnknown* proxy, DWORD authenticationService, DWORD authorisationService,
                          OLECHAR* serverPrincipalName, DWORD authenticationLevel,
                          DWORD impersonationLevel, void* authenticationInfo, DWORD capabilities);
#endif
