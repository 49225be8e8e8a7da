#pragma once

#ifdef _WIN32
// The system's own call.
#include <windows.h>
#else
#include "platform/version_resource.h"

// Writes the Windows directory into `buffer` (at most `size` characters with the terminator)
// and returns its length, or the size needed when the buffer is too small. On this system it
// is the Windows directory of the default Wine prefix when there is one, else a directory that
// does not exist.
UINT GetWindowsDirectoryW(wchar_t* buffer, UINT size);
#endif
