#include <windows.h>

#include <algorithm>
#include <bitset>
#include <thread>

#include "service/available_cores.h"

// The process's affinity mask names the cores of its processor group, as start /affinity sets it.
std::size_t availableCores() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return std::bitset<sizeof(DWORD_PTR) * 8>(process).count();
  }
  return std::max(1u, std::thread::hardware_concurrency());
}
