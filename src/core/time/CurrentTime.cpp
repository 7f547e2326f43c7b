/*
 * Takes snapshots of the game, world and real clocks and cuts a long delta into shorter steps.
 * split() sets each channel to the end of its first step and keeps the rest in remaining;
 * nextStep() then advances them until it returns false.
 */
#include "core/time/CurrentTime.h"

#include "core/time/TimeCore.h"

#include <algorithm>

namespace kv {

CurrentTime::CurrentTime(const TimeCore& clocks, double deltaOverride)
{
    game = {clocks.game.time, clocks.game.delta, 0.0};
    world = {clocks.world.time, clocks.world.delta, 0.0};
    real = {clocks.real.time, clocks.real.delta, 0.0};
    if (deltaOverride >= 0.0)
        game.delta = world.delta = real.delta = deltaOverride;
}

CurrentTime CurrentTime::copyWithDelta(const CurrentTime& source, double deltaOverride)
{
    CurrentTime copy = source;
    if (deltaOverride >= 0.0)
        copy.game.delta = copy.world.delta = copy.real.delta = deltaOverride;
    return copy;
}

CurrentTime CurrentTime::copyLimited(const CurrentTime& source, double end, double start)
{
    CurrentTime copy = source;
    // Without a positive start, end itself is the longest delta allowed.
    const double limit = start > 0.0 ? end - start : end;
    copy.game.delta = std::min(copy.game.delta, limit);
    return copy;
}

bool CurrentTime::split(double step, double scale)
{
    const double stepLength = step * scale;
    for (TimeChannel* channel : {&game, &world, &real}) {
        channel->delta *= scale;
        channel->remaining = 0.0;
        if (channel->delta > stepLength) {
            // With time 10, delta 0.625 and step 0.25 at scale 1, time becomes 9.625 and remaining
            // 0.375; nextStep() then gives 9.875 and 10.
            channel->remaining = channel->delta - stepLength;
            channel->time -= channel->remaining;
            channel->delta = stepLength;
        }
    }
    return true;
}

bool CurrentTime::nextStep()
{
    bool anyLeft = false;
    for (TimeChannel* channel : {&game, &world, &real}) {
        // The exact comparison works because the last step subtracts remaining from itself.
        if (channel->remaining == 0.0)
            continue;
        anyLeft = true;
        if (channel->remaining < channel->delta)
            channel->delta = channel->remaining;
        channel->remaining -= channel->delta;
        channel->time += channel->delta;
    }
    return anyLeft;
}

} // namespace kv
