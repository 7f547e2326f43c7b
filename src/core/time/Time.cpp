#include "core/time/Time.h"

#include "core/log/Logger.h"

#include <cmath>

namespace kv {

void Time::advance(double scale)
{
    const double d = nextDelta(scale);
    delta = d;
    time += d;
    cycle += d;
    while (cycle > CYCLE_LENGTH)
        cycle -= CYCLE_LENGTH;
}

int32_t Time::write(DataStream& out) const
{
    int32_t total = 0;
    const uint8_t pausedByte = paused ? 1 : 0;
    for (const int32_t result : {out.writeValue(time), out.writeValue(cycle), out.writeValue(delta),
                                 out.writeValue(pausedByte), out.writeValue(heldSteps), out.writeValue(parameter)}) {
        if (result < 0)
            return result;
        total += result;
    }
    return total;
}

int32_t Time::read(DataStream& in)
{
    double newTime = 0, newCycle = 0, newDelta = 0;
    uint8_t pausedByte = 0;
    int32_t newHeldSteps = 0, newParameter = 0;
    int32_t total = 0;
    int32_t failure = 0;
    // A short read is as bad as a failed one: the record is refused whole.
    auto take = [&](auto& value) {
        if (failure != 0)
            return;
        const int32_t result = in.readValue(value);
        if (result != static_cast<int32_t>(sizeof(value)))
            failure = result < 0 ? result : -1;
        else
            total += result;
    };
    take(newTime);
    take(newCycle);
    take(newDelta);
    take(pausedByte);
    take(newHeldSteps);
    take(newParameter);
    if (failure != 0)
        return failure;
    // The cycle is wrapped a period at a time: a cycle far outside its five
    // minutes (or infinite) would never wrap, and a time that is not a number
    // would spread to every clock that follows this one.
    if (!std::isfinite(newTime) || !(newCycle >= 0.0 && newCycle <= CYCLE_LENGTH)) {
        logger().error("Saved clock is broken: time %g, cycle %g", newTime, newCycle);
        return -1;
    }
    time = newTime;
    cycle = newCycle;
    paused = pausedByte != 0;
    heldSteps = newHeldSteps;
    parameter = newParameter;
    // The saved delta is only carried: the clock restarts on its next advance.
    frequency = 0;
    delta = 0;
    return total;
}

double WorldTime::peek(double scale)
{
    if (frequency == 0) {
        nextDelta(scale);
        return time;
    }
    return time + static_cast<double>(clock_->counter() - lastCounter) / static_cast<double>(frequency) * scale;
}

double WorldTime::nextDelta(double scale)
{
    if (frequency == 0) {
        lastCounter = clock_->counter();
        frequency = clock_->frequency();
        return 0.0;
    }
    const int64_t now = clock_->counter();
    int64_t difference = now - lastCounter;
    if (difference < 0)
        difference += int64_t{1} << 32;
    lastCounter = now;
    const double seconds = static_cast<double>(difference) / static_cast<double>(frequency);
    if (seconds > 2.0)
        return 0.0;
    return seconds * scale;
}

double FixedTime::peek(double)
{
    return time;
}

double FixedTime::nextDelta(double scale)
{
    return parameter != 0 ? scale / parameter : 0.0;
}

double GameTime::peek(double scale)
{
    if (paused)
        return 0.0;
    switch (parameter) {
    case SOURCE_WORLD: return world_->peek(scale);
    case SOURCE_FIXED: return fixed_->peek(scale);
    default: return 0.0;
    }
}

void GameTime::advance(double scale)
{
    const double d = nextDelta(scale);
    delta = d;
    time += d;
    if (time < 0.0)
        time = 0.0;
    cycle += d;
    while (cycle > CYCLE_LENGTH)
        cycle -= CYCLE_LENGTH;
    while (cycle < 0.0)
        cycle += CYCLE_LENGTH;
}

double GameTime::nextDelta(double)
{
    if (paused)
        return 0.0;
    switch (parameter) {
    case SOURCE_WORLD: return world_->delta;
    case SOURCE_FIXED: return fixed_->delta;
    default: return 0.0;
    }
}

} // namespace kv
