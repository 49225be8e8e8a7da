#include "platform/wmi/bstr.h"

#include <cstddef>
#include <cstring>
#include <new>

// The length sits in front of the characters, as in OLE Automation, so a BSTR is a plain
// terminated wide string to whoever reads it.
namespace {

constexpr std::size_t kPrefix = alignof(std::max_align_t);

unsigned char* blockOf(BSTR text) { return reinterpret_cast<unsigned char*>(text) - kPrefix; }

}  // namespace

BSTR SysAllocString(std::wstring_view text) {
  auto* block = new unsigned char[kPrefix + (text.size() + 1) * sizeof(OLECHAR)];
  auto length = static_cast<ULONG>(text.size());
  std::memcpy(block, &length, sizeof length);
  auto* characters = reinterpret_cast<OLECHAR*>(block + kPrefix);
  std::memcpy(characters, text.data(), text.size() * sizeof(OLECHAR));
  characters[text.size()] = L'\0';
  return characters;
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  return SysAllocString(std::wstring_view(text, length));
}

void SysFreeString(BSTR text) {
  if (text) delete[] blockOf(text);
}

ULONG SysStringLen(BSTR text) {
  if (!text) return 0;
  ULONG length;
  std::memcpy(&length, blockOf(text), sizeof length);
  return length;
}
