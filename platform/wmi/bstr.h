#pragma once

#include <string>
#include <string_view>

#if defined(_WIN32) && !defined(RVB_WMI_STAND_IN)
// The system's own OLE Automation strings.
#include <oleauto.h>
#else
#include "platform/wmi/com_types.h"

// Length-prefixed wide strings as OLE Automation hands them out.
using BSTR = OLECHAR*;

// A new string holding `text`; free it with SysFreeString.
BSTR SysAllocString(std::wstring_view text);
// A new string of the first `length` characters of `text`, embedded nulls included.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// Frees a string from SysAllocString; a null string is ignored.
void SysFreeString(BSTR text);
// The number of characters, embedded nulls included; 0 for a null string.
ULONG SysStringLen(BSTR text);
#endif

// Owns one BSTR.
class BString {
 public:
  explicit BString(std::wstring_view text)
      : text_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  ~BString() { SysFreeString(text_); }
  BString(const BString&) = delete;
  BString& operator=(const BString&) = delete;

  BSTR get() const { return text_; }

 private:
  BSTR text_;
};
