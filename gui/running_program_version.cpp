#include "gui/running_program_version.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/version_resource.h"

namespace {

// The string table of a translation is named by its language and code page in hexadecimal.
std::wstring stringTableName(std::uint32_t translation) {
  char name[9];
  std::snprintf(name, sizeof(name), "%04x%04x", translation & 0xFFFFu, translation >> 16);
  return std::wstring(name, name + 8);
}

}  // namespace

QString programFileVersion(const std::wstring& fileName) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(fileName.c_str(), &handle);
  if (size == 0) return {};
  std::vector<unsigned char> block(size);
  if (!GetFileVersionInfoW(fileName.c_str(), handle, size, block.data())) return {};

  void* translations = nullptr;
  UINT translationsLength = 0;
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &translations,
                      &translationsLength) ||
      translationsLength < sizeof(std::uint32_t)) {
    return {};
  }
  std::uint32_t firstTranslation = 0;
  std::memcpy(&firstTranslation, translations, sizeof(firstTranslation));

  const std::wstring path =
      L"\\StringFileInfo\\" + stringTableName(firstTranslation) + L"\\FileVersion";
  void* text = nullptr;
  UINT characters = 0;
  if (!VerQueryValueW(block.data(), path.c_str(), &text, &characters)) return {};
  // The text ends at its NUL, which the length may or may not count.
  const QString version = QString::fromUtf16(static_cast<const char16_t*>(text), characters);
  return version.left(version.indexOf(QChar(u'\0')));
}

QString runningProgramFileVersion() { return programFileVersion(kOwnExecutableName); }
