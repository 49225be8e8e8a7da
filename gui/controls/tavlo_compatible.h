#pragma once

#include <cstdint>

// Verdict code of a response row.
enum class eTavloCompatible : std::int32_t {
  Compatible = 0,
  NotCompatible = 1,
  Undetermined = 2,
  Information = 3,
};
