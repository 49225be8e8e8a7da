#pragma once

#include <cstdint>

// Result codes with the numbers Windows gives them, so messages show the familiar values.
using HRESULT = std::int32_t;

constexpr HRESULT hresultOf(std::uint32_t pattern) { return static_cast<HRESULT>(pattern); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT RPC_E_CHANGED_MODE = hresultOf(0x80010106);

constexpr bool SUCCEEDED(HRESULT result) { return result >= 0; }
constexpr bool FAILED(HRESULT result) { return result < 0; }
