// The block of clocks the frame advances: game (pausable, what game logic runs
// on), fixed, world (real time, restarted after loads, saved) and real (never
// paused or saved).
#pragma once

#include "core/time/Time.h"

namespace kv {

class TimeCore {
public:
    explicit TimeCore(platform::Clock& clock = platform::systemClock());

    // Once per frame: world, fixed, game, spare world with the time scale, real with 1.
    void advance();
    // The next advance of the world clock adds nothing: loading time never
    // reaches the game.
    void restartWorldClock();
    // 2^speedExponent; an exponent of -5 stops time.
    double timeScale() const;

    // Game, fixed and world clocks: 99 bytes.
    static constexpr int32_t RECORD_SIZE = 3 * Time::RECORD_SIZE;
    [[nodiscard]] int32_t write(DataStream& out) const;
    [[nodiscard]] int32_t read(DataStream& in);

    WorldTime world;
    FixedTime fixed;
    GameTime game;
    WorldTime worldSpare;
    WorldTime real;
    int32_t speedExponent = 0;
};

static_assert(TimeCore::RECORD_SIZE == 99);

} // namespace kv
