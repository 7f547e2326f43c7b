// The wait after a present, on a fake clock: a present that comes back
// before the display could show the frame waits out the rest of it; vSync
// off and slow frames go on at once.
#include "app/FramePacer.h"
#include "platform/time/Clock.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

constexpr int64_t MICROSECONDS = 1'000'000;

int64_t ticks(double seconds)
{
    return static_cast<int64_t>(seconds * static_cast<double>(MICROSECONDS));
}

TEST(FramePacer, WaitsOutOnlyWhatAnEarlyPresentLeavesOfThePeriod)
{
    struct Case {
        const char* what;
        double period;
        double frame;
        double wait;
    };
    const Case cases[] = {
        {"a present back after 2 ms waits out the 60 Hz frame", 1.0 / 60.0, 0.002, 1.0 / 60.0 - 0.002},
        {"an instant present waits the whole frame", 1.0 / 60.0, 0.0, 1.0 / 60.0},
        {"every second refresh at 60 Hz", 2.0 / 60.0, 0.010, 2.0 / 60.0 - 0.010},
        {"vSync off runs free", 0.0, 0.002, 0.0},
        {"a frame of exactly the period does not wait", 1.0 / 60.0, 1.0 / 60.0, 0.0},
        {"a slow frame does not wait", 1.0 / 60.0, 0.030, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::FakeClock clock(MICROSECONDS);
        FramePacer pacer(clock);
        pacer.afterPresent(c.period);
        clock.advanceTicks(ticks(c.frame));
        const int64_t presented = clock.counter();
        pacer.afterPresent(c.period);
        // Within a tick of the period's rounding.
        EXPECT_NEAR(static_cast<double>(clock.counter() - presented), static_cast<double>(ticks(c.wait)), 1.0);
    }
}

TEST(FramePacer, TheFirstPresentGoesOnAtOnce)
{
    platform::FakeClock clock(MICROSECONDS);
    clock.advanceSeconds(5.0);
    FramePacer pacer(clock);
    pacer.afterPresent(1.0 / 60.0);
    EXPECT_EQ(clock.counter(), ticks(5.0));
}

TEST(FramePacer, EarlyPresentsComeOnePeriodApart)
{
    platform::FakeClock clock(MICROSECONDS);
    FramePacer pacer(clock);
    const double period = 1.0 / 50.0;
    pacer.afterPresent(period);
    for (int frame = 1; frame <= 10; ++frame) {
        // Frames of varying work, all shorter than the period.
        clock.advanceTicks(1000 * (frame % 4));
        pacer.afterPresent(period);
        EXPECT_NEAR(static_cast<double>(clock.counter()), static_cast<double>(frame * ticks(period)), 1.0) << frame;
    }
}

TEST(FramePacer, AFrameAfterALongBreakStartsAFreshPeriod)
{
    platform::FakeClock clock(MICROSECONDS);
    FramePacer pacer(clock);
    const double period = 1.0 / 60.0;
    pacer.afterPresent(period);
    // An inactive window's sleep or a slow frame: no wait, and no short
    // frames afterwards to catch up.
    clock.advanceSeconds(0.5);
    pacer.afterPresent(period);
    const int64_t afterBreak = clock.counter();
    EXPECT_EQ(afterBreak, ticks(0.5));
    pacer.afterPresent(period);
    EXPECT_NEAR(static_cast<double>(clock.counter() - afterBreak), static_cast<double>(ticks(period)), 1.0);
}

} // namespace
} // namespace kv
