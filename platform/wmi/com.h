#pragma once

#include <cstdint>

#include "platform/wmi/hresult.h"

using DWORD = std::uint32_t;

constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

// Counts initialisations per thread: the first gives S_OK, each further one with the same
// model S_FALSE, one with the other model RPC_E_CHANGED_MODE (and is not counted).
HRESULT CoInitializeEx(void* reserved, DWORD coInit);

// Undoes one counted initialisation of the calling thread; does nothing when there is none.
void CoUninitialize();
