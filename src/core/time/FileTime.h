// File times as saved-game listings keep them: 100-nanosecond units since
// 1601-01-01 UTC, so that every listing sorts by one signed 64-bit number.
#pragma once

#include <cstdint>

namespace kv {

// 1601-01-01 to 1970-01-01 in 100-ns units.
inline constexpr int64_t FILE_TIME_UNIX_EPOCH = 116'444'736'000'000'000LL;
inline constexpr int64_t FILE_TIME_UNITS_PER_SECOND = 10'000'000LL;

// Rounds down to whole units, before 1970 too.
constexpr int64_t fileTimeFromUnixNs(int64_t unixNs)
{
    const int64_t units = unixNs / 100 - (unixNs % 100 < 0 ? 1 : 0);
    return units + FILE_TIME_UNIX_EPOCH;
}

// Whole seconds since 1970, rounded down.
constexpr int64_t unixSecondsFromFileTime(int64_t fileTime)
{
    const int64_t units = fileTime - FILE_TIME_UNIX_EPOCH;
    return units / FILE_TIME_UNITS_PER_SECOND - (units % FILE_TIME_UNITS_PER_SECOND < 0 ? 1 : 0);
}

static_assert(fileTimeFromUnixNs(0) == FILE_TIME_UNIX_EPOCH);
static_assert(fileTimeFromUnixNs(-1) == FILE_TIME_UNIX_EPOCH - 1);
static_assert(unixSecondsFromFileTime(FILE_TIME_UNIX_EPOCH - 1) == -1);

} // namespace kv
