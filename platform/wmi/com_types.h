#pragma once

#if defined(_WIN32) && !defined(RVB_WMI_STAND_IN)
// The system's own COM types and reference-counted base.
#include <objbase.h>
#else
#include <atomic>
#include <cstdint>

// The scalar types and the reference-counted base of COM, in the shape Windows gives them.
using BYTE = std::uint8_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using UINT = unsigned int;
using DWORD = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using FLOAT = float;
using DOUBLE = double;
using OLECHAR = wchar_t;
using LPCWSTR = const wchar_t*;

struct GUID {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::uint8_t data4[8];

  bool operator==(const GUID&) const = default;
};
using CLSID = GUID;
using IID = GUID;
using REFCLSID = const CLSID&;
using REFIID = const IID&;

class IUnknown {
 public:
  virtual ULONG AddRef() = 0;
  // Drops one reference; the object goes away with the last one.
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

// Implements the reference count of an interface; objects start with one reference.
template <class Interface>
class ComObject : public Interface {
 public:
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<ULONG> references_{1};
};
#endif
