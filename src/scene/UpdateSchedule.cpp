/*
 * Decides by list position which counters are due, and steps those counters.
 */
#include "scene/UpdateSchedule.h"

#include <cstddef>

namespace kv {

int32_t UpdateSchedule::phaseFlags(int32_t position, bool forceDue) const
{
    int32_t flags = 0;
    for (int32_t k = 0; k < COUNTERS; ++k) {
        const Counter& counter = counters[static_cast<size_t>(k)];
        if (counter.period <= 0)
            continue;
        // With period 40 and phase 3, positions 3, 43 and 83 are due; after advance(), 4, 44 and
        // 84.
        if (forceDue || position % counter.period == counter.phase)
            flags |= 1 << k;
    }
    return flags;
}

void UpdateSchedule::advance()
{
    for (Counter& counter : counters) {
        ++counter.phase;
        if (counter.phase >= counter.period)
            counter.phase = 0;
    }
}

} // namespace kv
