// A frame's clocks for timer tests: only the deltas matter to timers.
#pragma once

#include "core/time/CurrentTime.h"

namespace kv::test {

inline CurrentTime timerFrame(double game, double real)
{
    CurrentTime time;
    time.game.delta = game;
    time.real.delta = real;
    return time;
}

} // namespace kv::test
