#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/version_block.h"

// The version resource of one file: its fixed information and its translation table.
class CFileVersionInfo {
 public:
  CFileVersionInfo() = default;
  virtual ~CFileVersionInfo();
  CFileVersionInfo(const CFileVersionInfo&) = delete;
  CFileVersionInfo& operator=(const CFileVersionInfo&) = delete;

  // Reads the resource of `fileName`; true when both the fixed information (with its
  // signature) and the translation table were found, else the object is reset and false.
  bool load(const std::wstring& fileName);
  // Forgets everything read.
  void reset();

  const VS_FIXEDFILEINFO& fixedInfo() const { return fixedInfo_; }
  std::uint32_t translationCount() const { return translationCount_; }
  std::uint32_t translationIndex() const { return translationIndex_; }
  // The translation at `index` (language in the low half, code page in the high half).
  std::uint32_t translation(std::uint32_t index) const;
  bool valid() const { return valid_; }

 private:
  VS_FIXEDFILEINFO fixedInfo_{};
  std::unique_ptr<unsigned char[]> data_;
  const std::uint32_t* translations_ = nullptr;
  std::uint32_t translationIndex_ = 0;
  std::uint32_t translationCount_ = 0;
  bool valid_ = false;
};
