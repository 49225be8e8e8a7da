// The version resource of any file taken for a PE image, read as the .NET probe reads it: the
// size, the block, then the fixed information, the translation table and a string.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/input_file.h"
#include "platform/version_resource.h"

namespace {

// Reads every byte of a value, so that one that reaches past the block is noticed.
void touch(const void* value, std::size_t bytes) {
  static volatile unsigned char last;
  for (std::size_t i = 0; i < bytes; ++i) last = static_cast<const unsigned char*>(value)[i];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring file = writeInputFile(data, size).wstring();
  DWORD handle = 0;
  const DWORD length = GetFileVersionInfoSizeW(file.c_str(), &handle);
  if (length == 0) return 0;
  std::vector<unsigned char> block(length);
  if (!GetFileVersionInfoW(file.c_str(), handle, length, block.data())) return 0;
  for (const wchar_t* path :
       {L"\\", L"\\VarFileInfo\\Translation", L"\\StringFileInfo\\040904b0\\FileVersion"}) {
    void* value = nullptr;
    UINT length = 0;
    // At least `length` bytes: text counts characters of two bytes each.
    if (VerQueryValueW(block.data(), path, &value, &length)) touch(value, length);
  }
  return 0;
}
