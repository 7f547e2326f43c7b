/*
 * Checks the clocks that a program advances once a frame, and the cutting of one frame's time into
 * sub-steps. The fixture drives TimeCore from a fake counter: each advance turns the counter's
 * movement since the previous one into deltas for the world, game and real clocks, and the first
 * advance only sets the starting point. Other tests save the clocks to a stream and load them into
 * a TimeCore. The CurrentTime tests build their frames by hand and need no counter.
 */
#include "core/log/Logger.h"
#include "core/stream/FileStream.h"
#include "core/stream/MemoryStream.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kv {
namespace {

struct ClocksTest : ::testing::Test {
    // Declared before clocks, which is built from it and must not outlive it.
    platform::FakeClock counter{1'000'000};
    TimeCore clocks{counter};

    // Needs an earlier advance to measure from; on a fresh TimeCore the seconds would be lost,
    // which is why tests call clocks.advance() first.
    void frameAfter(double seconds)
    {
        counter.advanceSeconds(seconds);
        clocks.advance();
    }
};

TEST_F(ClocksTest, FirstAdvanceStartsTheRealTimeClocksAndAddsNothing)
{
    counter.advanceSeconds(5.0);
    clocks.advance();
    EXPECT_EQ(clocks.world.delta, 0.0);
    EXPECT_EQ(clocks.game.delta, 0.0);
    EXPECT_EQ(clocks.real.delta, 0.0);
    // The fixed clock's delta comes from its rate of 40 steps a second, not from the five seconds
    // on the counter.
    EXPECT_DOUBLE_EQ(clocks.fixed.delta, 1.0 / 40);
}

// A gap over the limit is dropped whole, not cut down to two seconds: 2.5 adds 0, while 1.9 adds
// all of 1.9.
TEST_F(ClocksTest, StallsOfMoreThanTwoSecondsAddNothing)
{
    struct Case {
        double gap;
        double added;
    };
    for (const Case c : {Case{2.5, 0.0}, Case{1.9, 1.9}, Case{0.016, 0.016}}) {
        SCOPED_TRACE(c.gap);
        // Sets the starting point on the first pass. On later passes the counter has not moved
        // since the last frame, so this adds nothing.
        clocks.advance();
        const double before = clocks.world.time;
        frameAfter(c.gap);
        EXPECT_NEAR(clocks.world.time - before, c.added, 1e-9);
        EXPECT_NEAR(clocks.game.delta, c.added, 1e-9);
    }
}

TEST_F(ClocksTest, PausedGameClockStandsWhileTheOthersRun)
{
    clocks.advance();
    frameAfter(0.5);
    clocks.game.paused = true;
    const double gameTime = clocks.game.time;
    frameAfter(0.5);
    EXPECT_EQ(clocks.game.delta, 0.0);
    EXPECT_EQ(clocks.game.time, gameTime);
    EXPECT_NEAR(clocks.world.delta, 0.5, 1e-9);
    EXPECT_NEAR(clocks.real.delta, 0.5, 1e-9);
}

TEST_F(ClocksTest, RestartingTheWorldClockKeepsLoadingTimeOutOfTheGame)
{
    clocks.advance();
    frameAfter(0.1);
    clocks.restartWorldClock();
    // 1.5 seconds is below the two-second stall limit, so the zero deltas can only come from the
    // restart. The game clock follows the world clock here, while the real clock still counts the
    // gap.
    frameAfter(1.5);
    EXPECT_EQ(clocks.world.delta, 0.0);
    EXPECT_EQ(clocks.game.delta, 0.0);
    EXPECT_NEAR(clocks.real.delta, 1.5, 1e-9);
}

TEST_F(ClocksTest, CycleWrapsEveryFiveMinutes)
{
    clocks.advance();
    // One-second frames stay under the stall limit. 301 seconds less one period of 300 leaves a
    // cycle of 1, while time itself does not wrap.
    for (int i = 0; i < 301; ++i)
        frameAfter(1.0);
    EXPECT_NEAR(clocks.world.cycle, 1.0, 1e-6);
    EXPECT_NEAR(clocks.world.time, 301.0, 1e-6);
}

TEST_F(ClocksTest, SpeedExponentScalesTimeAndMinusFiveStopsIt)
{
    struct Case {
        int32_t exponent;
        double scale;
    };
    // The scale is two to the power of the exponent, so -2 gives 0.25. -5 is a special case that
    // gives 0 and not 1/32.
    for (const Case c : {Case{0, 1.0}, Case{1, 2.0}, Case{-2, 0.25}, Case{-5, 0.0}}) {
        clocks.speedExponent = c.exponent;
        EXPECT_EQ(clocks.timeScale(), c.scale) << c.exponent;
    }
}

TEST_F(ClocksTest, SaveRecordIs99BytesAndRestartsTheClocks)
{
    test::TempDir dir;
    clocks.advance();
    frameAfter(0.25);
    frameAfter(0.25);
    clocks.game.paused = true;
    {
        auto out = FileStream::create(dir.file("clocks"));
        ASSERT_TRUE(out);
        EXPECT_EQ(clocks.write(*out), 99);
    }
    platform::FakeClock otherCounter;
    TimeCore loaded(otherCounter);
    auto in = FileStream::openRead(dir.file("clocks"));
    ASSERT_TRUE(in);
    EXPECT_EQ(in->size(), 99);
    EXPECT_EQ(loaded.read(*in), 99);
    EXPECT_EQ(loaded.game.time, clocks.game.time);
    EXPECT_TRUE(loaded.game.paused);
    EXPECT_EQ(loaded.world.time, clocks.world.time);
    EXPECT_EQ(loaded.fixed.parameter, 40);

    // Unpaused so that the zero game delta below cannot come from the saved pause. The second on
    // the counter is under the stall limit, so it is dropped because this is the first advance
    // after loading.
    loaded.game.paused = false;
    otherCounter.advanceSeconds(1.0);
    loaded.advance();
    EXPECT_EQ(loaded.world.delta, 0.0);
    EXPECT_EQ(loaded.game.delta, 0.0);
}

TEST_F(ClocksTest, TruncatedSaveRecordIsRefusedAndLeavesTheClocksAlone)
{
    test::TempDir dir;
    dir.write("short", std::string(40, '\x01'));
    auto in = FileStream::openRead(dir.file("short"));
    ASSERT_TRUE(in);
    // A marker value: a read that stored fields before it had the whole record would overwrite it.
    clocks.game.time = 7.0;
    EXPECT_LT(clocks.read(*in), 0);
    EXPECT_EQ(clocks.game.time, 7.0);
}

// The cycle wraps a period at a time: a saved cycle far outside its five
// minutes would never wrap, and a time that is not a number would reach
// every clock after it.
TEST_F(ClocksTest, SaveRecordWithABrokenClockIsRefusedAndLeavesTheClocksAlone)
{
    using ClockOf = Time& (*)(TimeCore&);
    // Each case names the clock to damage through one of these functions, so a single loop serves
    // all three clocks.
    const ClockOf game = [](TimeCore& core) -> Time& { return core.game; };
    const ClockOf fixed = [](TimeCore& core) -> Time& { return core.fixed; };
    const ClockOf world = [](TimeCore& core) -> Time& { return core.world; };
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    const struct {
        const char* what;
        ClockOf clock;
        // In each case only one of time and cycle is out of bounds, so each check is tried without
        // help from the other.
        double time;
        double cycle;
    } cases[] = {
        {"game cycle far past five minutes", game, 10.0, 1e300},
        {"game cycle far below zero", game, 10.0, -1e300},
        {"fixed cycle infinite", fixed, 10.0, inf},
        {"world cycle not a number", world, 10.0, nan},
        {"world time infinite", world, inf, 1.0},
        {"game time not a number", game, nan, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::FakeClock savedCounter;
        TimeCore saved(savedCounter);
        c.clock(saved).time = c.time;
        c.clock(saved).cycle = c.cycle;
        MemoryStream record;
        // Writing does not check the values; the refusal has to come from read.
        ASSERT_EQ(saved.write(record), TimeCore::RECORD_SIZE);
        record.setPosition(0);
        clocks.game.time = 7.0;
        clocks.world.cycle = 2.0;
        ScopedLogger log;
        EXPECT_LT(clocks.read(record), 0);
        // rfind with position 0 tests whether the text starts with these words.
        EXPECT_EQ(log->lastText().rfind("Saved clock is broken", 0), 0u) << log->lastText();
        EXPECT_EQ(clocks.game.time, 7.0);
        EXPECT_EQ(clocks.world.cycle, 2.0);
        frameAfter(0.5); // and the clocks still advance
    }
}

// The times 10, 20 and 30 belong to the end of the frame, and they differ so that mixed-up
// channels would show.
CurrentTime frameWithDeltas(double game, double world, double real)
{
    CurrentTime time;
    time.game = {10.0, game, 0.0};
    time.world = {20.0, world, 0.0};
    time.real = {30.0, real, 0.0};
    return time;
}

std::vector<double> gameSubSteps(CurrentTime time, double step)
{
    std::vector<double> deltas;
    time.split(step, 1.0);
    // split already sets up the first sub-step and nextStep moves to the following one, so the
    // body must run before the first nextStep. A frame with a delta of 0 therefore still gets one
    // step.
    do {
        deltas.push_back(time.game.delta);
    } while (time.nextStep());
    return deltas;
}

TEST(CurrentTime, SplitCutsTheFrameIntoFixedSubSteps)
{
    struct Case {
        double delta;
        std::vector<double> steps;
    };
    // 0.125 gives two full steps and a rest of 0.025, and a delta of exactly one step leaves no
    // empty step behind it.
    const Case cases[] = {
        {0.125, {0.05, 0.05, 0.025}},
        {0.05, {0.05}},
        {0.0, {0.0}},
        {0.03, {0.03}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        const auto steps = gameSubSteps(frameWithDeltas(c.delta, c.delta, c.delta), 0.05);
        ASSERT_EQ(steps.size(), c.steps.size());
        for (size_t i = 0; i < steps.size(); ++i)
            EXPECT_NEAR(steps[i], c.steps[i], 1e-12);
    }
}

TEST(CurrentTime, AChannelWithoutTimeLeftKeepsItsTimeAndLastDelta)
{
    CurrentTime time = frameWithDeltas(0.125, 0.125, 0.06);
    time.split(0.05, 1.0);
    // After the first 0.05 of the 0.06 seconds, 0.01 is still to come, so the time stands that
    // much before the end of the frame.
    EXPECT_NEAR(time.real.time, 30.0 - 0.01, 1e-12);
    ASSERT_TRUE(time.nextStep());
    EXPECT_NEAR(time.real.delta, 0.01, 1e-12);
    EXPECT_NEAR(time.real.time, 30.0, 1e-12);
    // The third step exists only for the game and world channels, which have 0.025 left. The real
    // channel is used up and keeps its values.
    ASSERT_TRUE(time.nextStep());
    EXPECT_NEAR(time.real.delta, 0.01, 1e-12);
    EXPECT_NEAR(time.real.time, 30.0, 1e-12);
    EXPECT_NEAR(time.game.time, 10.0, 1e-12);
    EXPECT_FALSE(time.nextStep());
}

TEST(CurrentTime, OverridesAndLimits)
{
    const CurrentTime source = frameWithDeltas(0.1, 0.2, 0.3);
    const CurrentTime overridden = CurrentTime::copyWithDelta(source, 0.0);
    EXPECT_EQ(overridden.game.delta, 0.0);
    EXPECT_EQ(overridden.real.delta, 0.0);
    // A negative delta means no override, so the source's own 0.2 stays.
    EXPECT_EQ(CurrentTime::copyWithDelta(source, -1.0).world.delta, 0.2);

    EXPECT_NEAR(CurrentTime::copyLimited(source, 0.05, 0.0).game.delta, 0.05, 1e-12);
    // The cap here is the second argument less the third: 0.5 - 0.45 = 0.05, which is below the
    // source's 0.1. In the next case the cap of 1.0 is above the delta and changes nothing.
    EXPECT_NEAR(CurrentTime::copyLimited(source, 0.5, 0.45).game.delta, 0.05, 1e-12);
    EXPECT_NEAR(CurrentTime::copyLimited(source, 1.0, 0.0).game.delta, 0.1, 1e-12);
}

} // namespace
} // namespace kv
