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

// Linux files have no hidden or system attribute; debug dumps that were
// written hidden are written as ordinary files.
inline constexpr bool FILES_CAN_BE_HIDDEN = false;

} // namespace kv::platform
