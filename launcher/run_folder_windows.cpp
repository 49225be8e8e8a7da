#include "launcher/run_folder_windows.h"

#include <shlobj.h>
#include <windows.h>

#include <cstdio>
#include <system_error>

namespace {

constexpr wchar_t kRunsFolderName[] = L"Veltrane Platform Check";
constexpr int kTries = 100;

}  // namespace

std::optional<std::filesystem::path> runsFolder() {
  wchar_t* folder = nullptr;
  const HRESULT found = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder);
  std::optional<std::filesystem::path> runs;
  if (SUCCEEDED(found)) runs = std::filesystem::path(folder) / kRunsFolderName;
  CoTaskMemFree(folder);
  return runs;
}

std::optional<std::filesystem::path> newRunFolder(const std::filesystem::path& runs) {
  std::error_code failed;
  std::filesystem::create_directories(runs, failed);
  if (failed) return std::nullopt;
  SYSTEMTIME now;
  GetLocalTime(&now);
  // Two runs started in the same second differ in the tail.
  unsigned tail = (GetCurrentProcessId() << 8) ^ GetTickCount();
  for (int attempt = 0; attempt < kTries; ++attempt, ++tail) {
    wchar_t name[64];
    std::swprintf(name, sizeof(name) / sizeof(name[0]), L"%04u-%02u-%02u-%02u%02u%02u-%06X",
                  now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                  tail & 0xFFFFFF);
    const std::filesystem::path folder = runs / name;
    if (CreateDirectoryW(folder.wstring().c_str(), nullptr)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return std::nullopt;
  }
  return std::nullopt;
}
