#pragma once

#include <string>
#include <string_view>

#include "platform/wmi/com_types.h"

// Length-prefixed wide strings as OLE Automation hands them out.
using BSTR = OLECHAR*;

// A new string holding `text`; free it with SysFreeString.
BSTR SysAllocString(std::wstring_view text);
// Frees a string from SysAllocString; a null string is ignored.
void SysFreeString(BSTR text);
// The number of characters, embedded nulls included; 0 for a null string.
ULONG SysStringLen(BSTR text);

// Owns one BSTR.
class BString {
 public:
  explicit BString(std::wstring_view text) : text_(SysAllocString(text)) {}
  ~BString() { SysFreeString(text_); }
  BString(const BString&) = delete;
  BString& operator=(const BString&) = delete;

  BSTR get() const { return text_; }

 private:
  BSTR text_;
};
