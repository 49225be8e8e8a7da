#include "service/available_cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

std::size_t availableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) {
    return std::max(1, CPU_COUNT(&cores));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}
