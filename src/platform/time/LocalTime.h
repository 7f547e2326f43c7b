// The wall-clock time of day in the user's time zone, to the millisecond.
// Used for log stamps and file dates shown to the player.
#pragma once

#include <cstdint>

namespace kv::platform {

struct LocalTime {
    uint16_t year = 0;
    uint16_t month = 0;      // 1..12
    uint16_t dayOfWeek = 0;  // 0 = Sunday
    uint16_t day = 0;        // 1..31
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};

LocalTime localTimeNow();

} // namespace kv::platform
