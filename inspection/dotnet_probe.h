#pragma once

#include <string>

// The newest .NET Framework directory present under the Windows directory
// ("v3.5" ... "v1.0.3705"), or ".NET_framework_NOT_Found". A folder that cannot be examined
// counts as absent; nothing is thrown.
std::string probeDotNetVersion();
std::string probeDotNetVersion(const std::wstring& windowsDirectory);
