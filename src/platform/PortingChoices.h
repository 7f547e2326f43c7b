// Every choice in which this engine's Linux build differs from the platform its
// games were first made for, each with the reason, so none hides in a backend.
#pragma once

#include <cstdint>

namespace kv::platform {

// Paths use '/' internally; readers of game data accept '\' too, because data
// files and scripts were written with it.
inline constexpr char PATH_SEPARATOR = '/';

// The monotonic clock ticks in nanoseconds, so its frequency is fixed.
inline constexpr long long CLOCK_FREQUENCY = 1'000'000'000LL;

// Linux has no system 8-bit code page; the games' 8-bit texts were written in
// Windows-1251, so code page 0 ("the system's") means that one.
inline constexpr uint32_t SYSTEM_CODE_PAGE = 1251;

// The debugger output of the original platform has no counterpart here; texts
// meant only for a developer (the JPEG library's messages) go to standard error.
inline constexpr bool DEBUG_OUTPUT_TO_STDERR = true;

} // namespace kv::platform
