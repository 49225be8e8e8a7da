#pragma once

#ifdef _WIN32
// The system's own version record and call.
#include <windows.h>
#else
#include <cstdint>

// The basic version record of the operating system, in the shape Windows gives it.
struct OSVERSIONINFOW {
  std::uint32_t dwOSVersionInfoSize;
  std::uint32_t dwMajorVersion;
  std::uint32_t dwMinorVersion;
  std::uint32_t dwBuildNumber;
  std::uint32_t dwPlatformId;
  wchar_t szCSDVersion[128];
};

inline constexpr std::uint32_t VER_PLATFORM_WIN32_NT = 2;

// Fills `info` (whose size field must be set) and returns nonzero; 0 when the size is wrong.
// This system answers as the Windows generation whose WMI classes the provider models: 6.2,
// build 9200, the version Windows reports to programs that do not declare a newer one.
int GetVersionExW(OSVERSIONINFOW* info);
#endif
