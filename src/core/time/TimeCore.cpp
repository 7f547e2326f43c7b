/*
 * Moves the clocks forward together and saves three of them as one record. The game clock takes
 * the delta that the world or fixed clock has just stored, so it must advance after both. A load
 * that fails part way puts all three saved clocks back as they were.
 */
#include "core/time/TimeCore.h"

#include <cmath>

namespace kv {

TimeCore::TimeCore(platform::Clock& clock)
    : world(clock), game(world, fixed), worldSpare(clock), real(clock)
{
}

double TimeCore::timeScale() const
{
    if (speedExponent == -5)
        return 0.0;
    // Exponent 1 gives 2.0, 0 gives 1.0 and -1 gives 0.5.
    return std::ldexp(1.0, speedExponent);
}

void TimeCore::advance()
{
    const double scale = timeScale();
    world.advance(scale);
    fixed.advance(scale);
    game.advance(scale);
    worldSpare.advance(scale);
    real.advance(1.0);
}

void TimeCore::restartWorldClock()
{
    world.delta = 0.0;
    // With a frequency of 0 the next advance only notes the counter again and adds 0.
    world.frequency = 0;
}

int32_t TimeCore::write(DataStream& out) const
{
    int32_t total = 0;
    for (const Time* clock : {static_cast<const Time*>(&game), static_cast<const Time*>(&fixed),
                              static_cast<const Time*>(&world)}) {
        const int32_t result = clock->write(out);
        if (result < 0)
            return result;
        total += result;
    }
    return total;
}

int32_t TimeCore::read(DataStream& in)
{
    // A record cut short leaves every clock as it was.
    const GameTime gameBefore = game;
    const FixedTime fixedBefore = fixed;
    const WorldTime worldBefore = world;
    int32_t total = 0;
    for (Time* clock : {static_cast<Time*>(&game), static_cast<Time*>(&fixed), static_cast<Time*>(&world)}) {
        const int32_t result = clock->read(in);
        if (result < 0) {
            game = gameBefore;
            fixed = fixedBefore;
            world = worldBefore;
            return result;
        }
        total += result;
    }
    return total;
}

} // namespace kv
