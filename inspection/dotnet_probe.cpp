#include "inspection/dotnet_probe.h"

#include <boost/filesystem/operations.hpp>

#include "platform/windows_directory.h"

namespace {

constexpr UINT kPathCharacters = 260;
constexpr const wchar_t* kFrameworkVersions[] = {L"\\v3.5", L"\\v3.0", L"\\v2.0.50727",
                                                 L"\\v1.1.4322", L"\\v1.0.3705"};

// Each character keeps its low byte; backslashes become the forward slashes of this system.
std::string narrowPath(const std::wstring& path) {
  std::string narrow;
  for (const wchar_t c : path) narrow += c == L'\\' ? '/' : static_cast<char>(c & 0xFF);
  return narrow;
}

}  // namespace

std::string probeDotNetVersion() {
  wchar_t directory[kPathCharacters] = {};
  const UINT length = GetWindowsDirectoryW(directory, kPathCharacters);
  return probeDotNetVersion(length < kPathCharacters ? std::wstring(directory, length) : L"");
}

std::string probeDotNetVersion(const std::wstring& windowsDirectory) {
  const std::wstring base = windowsDirectory + L"\\Microsoft.NET\\Framework";
  for (const wchar_t* version : kFrameworkVersions) {
    // A folder that cannot be examined (no search right, a link loop) counts as absent: the
    // version is one fact among many and must not end the inspection.
    boost::system::error_code unexaminable;
    if (boost::filesystem::exists(narrowPath(base + version), unexaminable)) {
      return narrowPath(version + 1);
    }
  }
  return ".NET_framework_NOT_Found";
}
