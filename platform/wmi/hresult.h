#pragma once

#if defined(_WIN32) && !defined(RVB_WMI_STAND_IN)
// The system's own result codes.
#include <wbemcli.h>
#include <winerror.h>
#else
#include <cstdint>

// Result codes with the numbers Windows gives them, so messages show the familiar values.
using HRESULT = std::int32_t;

constexpr HRESULT hresultOf(std::uint32_t pattern) { return static_cast<HRESULT>(pattern); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOINTERFACE = hresultOf(0x80004002);
constexpr HRESULT E_POINTER = hresultOf(0x80004003);
constexpr HRESULT E_FAIL = hresultOf(0x80004005);
constexpr HRESULT E_ACCESSDENIED = hresultOf(0x80070005);
constexpr HRESULT E_OUTOFMEMORY = hresultOf(0x8007000E);
constexpr HRESULT E_INVALIDARG = hresultOf(0x80070057);
constexpr HRESULT E_UNEXPECTED = hresultOf(0x8000FFFF);
constexpr HRESULT RPC_E_CHANGED_MODE = hresultOf(0x80010106);
constexpr HRESULT RPC_E_TOO_LATE = hresultOf(0x80010119);
constexpr HRESULT CO_E_NOTINITIALIZED = hresultOf(0x800401F0);
constexpr HRESULT REGDB_E_CLASSNOTREG = hresultOf(0x80040154);
constexpr HRESULT DISP_E_TYPEMISMATCH = hresultOf(0x80020005);
constexpr HRESULT DISP_E_BADVARTYPE = hresultOf(0x80020008);

constexpr HRESULT WBEM_S_NO_ERROR = 0;
constexpr HRESULT WBEM_S_FALSE = 1;
constexpr HRESULT WBEM_S_TIMEDOUT = 0x40004;
constexpr HRESULT WBEM_E_FAILED = hresultOf(0x80041001);
constexpr HRESULT WBEM_E_NOT_FOUND = hresultOf(0x80041002);
constexpr HRESULT WBEM_E_ACCESS_DENIED = hresultOf(0x80041003);
constexpr HRESULT WBEM_E_TYPE_MISMATCH = hresultOf(0x80041005);
constexpr HRESULT WBEM_E_OUT_OF_MEMORY = hresultOf(0x80041006);
constexpr HRESULT WBEM_E_INVALID_PARAMETER = hresultOf(0x80041008);
constexpr HRESULT WBEM_E_INVALID_CLASS = hresultOf(0x80041010);
constexpr HRESULT WBEM_E_TRANSPORT_FAILURE = hresultOf(0x80041015);
constexpr HRESULT WBEM_E_INVALID_QUERY = hresultOf(0x80041017);
constexpr HRESULT WBEM_E_INVALID_QUERY_TYPE = hresultOf(0x80041018);
constexpr HRESULT WBEM_E_INVALID_NAMESPACE = hresultOf(0x8004100E);
constexpr HRESULT WBEM_E_SHUTTING_DOWN = hresultOf(0x80041033);

constexpr bool SUCCEEDED(HRESULT result) { return result >= 0; }
constexpr bool FAILED(HRESULT result) { return result < 0; }
#endif
