/*
 * Loads a file's version resource into one owned buffer, copies the fixed information out and
 * keeps a pointer into that buffer for the translation table. Every failure after the initial
 * reset passes through reset() again, so no half-loaded state is left.
 */
#include "inspection/file_version_info.h"

#include <cstring>
#include <new>

#include "platform/version_resource.h"

CFileVersionInfo::~CFileVersionInfo() { reset(); }

void CFileVersionInfo::reset() {
  fixedInfo_ = VS_FIXEDFILEINFO{};
  data_.reset();
  // This pointed into the buffer just released, so the two must be cleared together.
  translations_ = nullptr;
  translationIndex_ = 0;
  translationCount_ = 0;
  valid_ = false;
}

std::uint32_t CFileVersionInfo::translation(std::uint32_t index) const {
  if (!translations_ || index >= translationCount_) return 0;
  std::uint32_t entry = 0;
  std::memcpy(&entry, translations_ + index, sizeof entry);
  return entry;
}

bool CFileVersionInfo::load(const std::wstring& fileName) {
  reset();
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(fileName.c_str(), &handle);
  if (size == 0) return false;
  data_.reset(new (std::nothrow) unsigned char[size]);
  if (!data_ || !GetFileVersionInfoW(fileName.c_str(), handle, size, data_.get())) {
    reset();
    return false;
  }
  void* value = nullptr;
  UINT length = 0;
  // The length check keeps the copy below from reading past a short block.
  if (!VerQueryValueW(data_.get(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
    reset();
    return false;
  }
  std::memcpy(&fixedInfo_, value, sizeof(VS_FIXEDFILEINFO));
  valid_ = fixedInfo_.dwSignature == VS_FFI_SIGNATURE;
  if (!valid_) {
    reset();
    return false;
  }
  if (!VerQueryValueW(data_.get(), L"\\VarFileInfo\\Translation", &value, &length)) {
    reset();
    return false;
  }
  translations_ = static_cast<const std::uint32_t*>(value);
  // Four bytes make one translation, so a length of 8 gives 2.
  translationCount_ = length / 4;
  return true;
}
