#pragma once

#ifdef _WIN32
// The system's own version-resource calls.
#include <windows.h>

// The checker's own executable, by its bare name: the system looks in the running program's
// folder first.
inline constexpr wchar_t kOwnExecutableName[] = L"Rvb_Check.exe";
#else
#include <cstdint>

#include "platform/version_block.h"

using DWORD = std::uint32_t;
using UINT = unsigned int;
using BOOL = int;

// The name that stands for the checker's own executable, whose version block the build embeds.
inline constexpr wchar_t kOwnExecutableName[] = L"TavloReady.exe";

// The size of the version resource of a file, 0 when it has none or cannot be read. The bare
// name "TavloReady.exe" means the running program's embedded block; any other name is a PE file,
// or a program of this project with the block the build embeds in it.
DWORD GetFileVersionInfoSizeW(const wchar_t* fileName, DWORD* handle);

// Copies the version resource of a file into `data` (at most `length` bytes); false when it
// has none or it does not fit.
BOOL GetFileVersionInfoW(const wchar_t* fileName, DWORD handle, DWORD length, void* data);

// Points `buffer` at the value `subBlock` of a block that GetFileVersionInfoW filled ("\" for
// the fixed information, "\VarFileInfo\Translation", "\StringFileInfo\<table>\<key>" for a
// UTF-16 text); false when there is no such value.
BOOL VerQueryValueW(const void* block, const wchar_t* subBlock, void** buffer, UINT* length);
#endif
