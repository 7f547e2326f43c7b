// The engine's clocks. Each advances once per frame; a real-time clock reads
// the monotonic counter, the fixed clock adds a fixed step, and the game clock
// follows one of them unless paused.
#pragma once

#include "core/stream/DataStream.h"
#include "platform/time/Clock.h"

#include <cstdint>

namespace kv {

class Time {
public:
    static constexpr double CYCLE_LENGTH = 300.0;

    virtual ~Time() = default;
    // The time now without advancing.
    virtual double peek(double scale) = 0;
    virtual void advance(double scale);
    // Seconds the next advance adds.
    virtual double nextDelta(double scale) = 0;

    // Counter ticks per second; 0 until the clock has started.
    int64_t frequency = 0;
    int64_t lastCounter = 0;
    double time = 0.0;
    // time wrapped into (0, 300] (the game clock: [0, 300])
    double cycle = 0.0;
    double delta = 0.0;
    bool paused = false;
    int32_t heldSteps = 0;
    int32_t parameter = 0;

    // The saved fields: time, cycle, delta, paused, heldSteps, parameter.
    static constexpr int32_t RECORD_SIZE = 8 + 8 + 8 + 1 + 4 + 4;
    [[nodiscard]] int32_t write(DataStream& out) const;
    // Restarts the clock: its next advance adds nothing. A time that is not
    // finite or a cycle outside [0, 300] is refused (-1, logged).
    [[nodiscard]] int32_t read(DataStream& in);

protected:
    Time() = default;
    Time(const Time&) = default;
    Time& operator=(const Time&) = default;
};

// Real time from the counter. A gap of more than two seconds (a window drag,
// a debugger stop) adds nothing.
class WorldTime final : public Time {
public:
    explicit WorldTime(platform::Clock& clock) : clock_(&clock) {}
    double peek(double scale) override;
    double nextDelta(double scale) override;

private:
    platform::Clock* clock_;
};

// A fixed step of 1 / parameter seconds per advance.
class FixedTime final : public Time {
public:
    static constexpr int32_t STEPS_PER_SECOND = 40;
    FixedTime() { parameter = STEPS_PER_SECOND; }
    double peek(double scale) override;
    double nextDelta(double scale) override;
};

// Follows the world clock (parameter 0) or the fixed clock (1); stands while
// paused and never runs below 0.
class GameTime final : public Time {
public:
    enum Source : int32_t { SOURCE_WORLD = 0, SOURCE_FIXED = 1 };
    GameTime(WorldTime& world, FixedTime& fixed) : world_(&world), fixed_(&fixed) {}
    double peek(double scale) override;
    void advance(double scale) override;
    double nextDelta(double scale) override;

private:
    WorldTime* world_;
    FixedTime* fixed_;
};

} // namespace kv
