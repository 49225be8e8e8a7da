#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace platform::linuxwmi {

using CpuidRegisters = std::array<std::uint32_t, 4>;  // EAX, EBX, ECX, EDX

// The processor's answer for a leaf and sub-leaf; nullopt for a leaf beyond the highest one it
// names.
using CpuidQuery =
    std::function<std::optional<CpuidRegisters>(std::uint32_t leaf, std::uint32_t subleaf)>;

}  // namespace platform::linuxwmi
