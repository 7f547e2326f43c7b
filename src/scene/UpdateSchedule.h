// The frame-skip scheduler of one object list of a scene: four cyclic
// counters, each driving one bit of the phase flags that the list's objects
// receive with their update calls. No state is kept per object: whether a
// counter is due for an object follows from the object's list position and
// the counter alone, so periodic work spreads evenly over the sub-steps.
#pragma once

#include <array>
#include <cstdint>

namespace kv {

struct UpdateSchedule {
    // A period of -1 (or anything not positive) never comes due; the
    // periods in use are -1, 1 and 40.
    struct Counter {
        int32_t phase = 0;
        int32_t period = -1;
    };
    static constexpr int32_t COUNTERS = 4;

    std::array<Counter, COUNTERS> counters;

    // Bit k set when counter k's period is positive and either forceDue or
    // position % period == phase. Bits 4 and up are always clear.
    int32_t phaseFlags(int32_t position, bool forceDue) const;
    // phase + 1, back to 0 when it reaches or passes the period (a counter
    // that never comes due stays at 0).
    void advance();
};

} // namespace kv
