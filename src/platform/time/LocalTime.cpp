/*
 * Reads the real-time clock once and splits that reading into local calendar fields and
 * milliseconds, so all parts belong to the same instant.
 */
#include "platform/time/LocalTime.h"

#include <ctime>

namespace kv::platform {

LocalTime localTimeNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    localtime_r(&now.tv_sec, &parts);
    LocalTime t;
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    t.year = static_cast<uint16_t>(parts.tm_year + 1900);
    t.month = static_cast<uint16_t>(parts.tm_mon + 1);
    t.dayOfWeek = static_cast<uint16_t>(parts.tm_wday);
    t.day = static_cast<uint16_t>(parts.tm_mday);
    t.hour = static_cast<uint16_t>(parts.tm_hour);
    t.minute = static_cast<uint16_t>(parts.tm_min);
    t.second = static_cast<uint16_t>(parts.tm_sec);
    t.milliseconds = static_cast<uint16_t>(now.tv_nsec / 1'000'000);
    return t;
}

} // namespace kv::platform
