// A monotonic high-resolution counter and sleeping. The engine's clocks read
// time only through this interface, so tests drive time with FakeClock.
#pragma once

#include <cstdint>

namespace kv::platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Ticks since an arbitrary fixed origin; never goes backwards.
    virtual int64_t counter() const = 0;
    // Ticks per second.
    virtual int64_t frequency() const = 0;
    virtual void sleepMilliseconds(int milliseconds) = 0;
    // Sleeps until the counter reads at least `counter`; at once when it does
    // already. Absolute, so a frame's wait does not drift by the sleep's own
    // overhead.
    virtual void sleepUntil(int64_t counter) = 0;
};

// The process's real clock (CLOCK_MONOTONIC).
Clock& systemClock();

// A clock that moves only when told to; sleeping advances it.
class FakeClock final : public Clock {
public:
    explicit FakeClock(int64_t frequency = 1'000'000) : frequency_(frequency) {}
    int64_t counter() const override { return ticks_; }
    int64_t frequency() const override { return frequency_; }
    void sleepMilliseconds(int milliseconds) override { advanceSeconds(milliseconds / 1000.0); }
    void sleepUntil(int64_t counter) override { ticks_ = counter > ticks_ ? counter : ticks_; }

    void advanceTicks(int64_t ticks) { ticks_ += ticks; }
    void advanceSeconds(double seconds) { ticks_ += static_cast<int64_t>(seconds * static_cast<double>(frequency_)); }

private:
    int64_t frequency_;
    int64_t ticks_ = 0;
};

} // namespace kv::platform
