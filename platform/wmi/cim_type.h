#pragma once

#if defined(_WIN32) && !defined(RVB_WMI_STAND_IN)
// The system's own CIM type codes.
#include <wbemcli.h>
#else
#include <cstdint>

// CIM type codes with the numbers WMI gives them; an array type has CIM_FLAG_ARRAY added.
using CIMTYPE = std::int32_t;

constexpr CIMTYPE CIM_ILLEGAL = 0xfff;
constexpr CIMTYPE CIM_EMPTY = 0;
constexpr CIMTYPE CIM_SINT8 = 16;
constexpr CIMTYPE CIM_UINT8 = 17;
constexpr CIMTYPE CIM_SINT16 = 2;
constexpr CIMTYPE CIM_UINT16 = 18;
constexpr CIMTYPE CIM_SINT32 = 3;
constexpr CIMTYPE CIM_UINT32 = 19;
constexpr CIMTYPE CIM_SINT64 = 20;
constexpr CIMTYPE CIM_UINT64 = 21;
constexpr CIMTYPE CIM_REAL32 = 4;
constexpr CIMTYPE CIM_REAL64 = 5;
constexpr CIMTYPE CIM_BOOLEAN = 11;
constexpr CIMTYPE CIM_STRING = 8;
constexpr CIMTYPE CIM_DATETIME = 101;
constexpr CIMTYPE CIM_REFERENCE = 102;
constexpr CIMTYPE CIM_CHAR16 = 103;
constexpr CIMTYPE CIM_FLAG_ARRAY = 0x2000;
#endif

constexpr bool isCimArray(CIMTYPE type) { return (type & CIM_FLAG_ARRAY) != 0; }
constexpr CIMTYPE cimElementType(CIMTYPE type) { return type & ~CIM_FLAG_ARRAY; }
// Scalar types whose values are text: strings, datetimes and references (object paths).
constexpr bool isCimTextType(CIMTYPE type) {
  return type == CIM_STRING || type == CIM_DATETIME || type == CIM_REFERENCE;
}
