/*
 * Drives a fade envelope through its life: setStart and setFinish prepare a rising and a falling
 * ramp, restart sets it running, and update advances its clock and computes the weight. Time moves
 * by fixed deltas, so the expected weights can be worked out by hand. Further tests cover what the
 * setters leave behind when they refuse a value, and the 81-byte record, including reads that are
 * cut short.
 */
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "core/util/BlenderHeader.h"
#include "support/FailingStream.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace kv {
namespace {

constexpr const char* CURVE_MESSAGE =
    "Try to set invalid BlenderFade function coefficient support only [0..0.2..1..20]. Down to 1.";

// A clock record that moves by delta seconds.
TimeChannel step(double delta)
{
    return {0.0, delta, 0.0};
}

// A running envelope at time 0, weight 0, low 0, high 1 with the given curve.
BlenderHeader runningEnvelope(float curve)
{
    BlenderHeader envelope;
    envelope.curve = curve;
    envelope.running = true;
    return envelope;
}

TEST(BlenderHeader, FadeInWeightsOverTime)
{
    // The fade-in starts at 2 and lasts 4, so at time 3 the passed part p is 0.25. The weights
    // follow 0.5 plus or minus half of |2p - 1| raised to 1 / curve. Curve 0.5 gives 0.5 - 0.5 *
    // 0.25 = 0.375, and curve 2 gives 0.5 - 0.5 * 0.7071 = 0.1464.
    const struct {
        float curve;
        std::vector<float> weights; // after updates at times 1, 2, 3, ...
        const char* what;
    } cases[] = {
        {1.0f, {0.0f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f}, "linear, holds at high"},
        {0.5f, {0.0f, 0.0f, 0.375f, 0.5f, 0.625f, 1.0f}, "exponent 2: flat in the middle"},
        {2.0f, {0.0f, 0.0f, 0.14644661f, 0.5f, 0.85355339f, 1.0f}, "exponent 0.5: steep in the middle"},
        {0.0f, {0.0f, 0.0f, 0.25f, 0.5f}, "curve 0 is taken as 1"},
    };
    for (const auto& c : cases) {
        BlenderHeader envelope = runningEnvelope(c.curve);
        ASSERT_TRUE(envelope.setStart(2.0, 4.0)) << c.what;
        // A finish of -1 means that no fade-out is set, so the weight holds at high after the ramp
        // and the envelope keeps running.
        EXPECT_EQ(envelope.finish, -1.0);
        for (size_t i = 0; i < c.weights.size(); ++i) {
            EXPECT_TRUE(envelope.update(step(1.0)));
            EXPECT_NEAR(envelope.weight, c.weights[i], 1e-6f) << c.what << " at time " << i + 1;
        }
        EXPECT_TRUE(envelope.running) << c.what;
    }
}

TEST(BlenderHeader, WholeEnvelopeFadesInHoldsFadesOutAndStops)
{
    BlenderHeader envelope;
    // The weight rises over times 0 to 2, holds until 4 and falls until 6. Times 1 and 5 are the
    // halfway points, which gives 0.5 at both.
    ASSERT_TRUE(envelope.setStart(0.0, 2.0));
    ASSERT_TRUE(envelope.setFinish(4.0, 2.0));
    envelope.restart();
    const float expected[] = {0.5f, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f};
    for (size_t i = 0; i < std::size(expected); ++i) {
        // Checked before the update, so the envelope has to be running still at time 5 and may
        // stop only in the step that reaches 6.
        EXPECT_TRUE(envelope.running) << "time " << i;
        envelope.update(step(1.0));
        EXPECT_NEAR(envelope.weight, expected[i], 1e-6f) << "time " << i + 1;
    }
    // Reaching low at the end of the ramp stops the envelope there; running
    // on with weight 0 would fall back to the fade-in and flash to high.
    EXPECT_FALSE(envelope.running);
    envelope.update(step(1.0));
    EXPECT_EQ(envelope.time, 6.0) << "a stopped envelope does not advance";
    EXPECT_EQ(envelope.weight, 0.0f);
}

TEST(BlenderHeader, FadeOutEndingBetweenUpdatesStopsToo)
{
    BlenderHeader envelope;
    envelope.low = 0.25f;
    ASSERT_TRUE(envelope.setStart(0.0, 0.0));
    // The fall from 1 to 0.25 covers times 1 to 2. At 1.5 the weight is 1 - 0.5 * 0.75 = 0.625.
    // The last step lands on 2.25, past the end, where the weight must settle at low and not
    // overshoot it.
    ASSERT_TRUE(envelope.setFinish(1.0, 1.0));
    envelope.restart();
    envelope.update(step(0.5));
    EXPECT_FLOAT_EQ(envelope.weight, 1.0f) << "instant fade-in";
    envelope.update(step(1.0));
    EXPECT_FLOAT_EQ(envelope.weight, 0.625f);
    EXPECT_TRUE(envelope.running);
    envelope.update(step(0.75));
    EXPECT_FLOAT_EQ(envelope.weight, 0.25f) << "past the end: low";
    EXPECT_FALSE(envelope.running);
}

TEST(BlenderHeader, FinishWhileRunningFallsFromThePresentWeight)
{
    BlenderHeader envelope = runningEnvelope(1.0f);
    envelope.time = 3.0;
    envelope.weight = 0.6f;
    // On a running envelope the finish is counted from the present time, so 0 at time 3 is stored
    // as 3. The fade-in is dropped (start -1) and its top becomes the present weight, so the
    // weight does not jump to high before it falls.
    ASSERT_TRUE(envelope.setFinish(0.0, 0.0));
    EXPECT_EQ(envelope.start, -1.0);
    EXPECT_EQ(envelope.finish, 3.0);
    EXPECT_EQ(envelope.fadeIn.to, 0.6f);
    envelope.update(step(0.5));
    EXPECT_FLOAT_EQ(envelope.weight, envelope.low);
    EXPECT_FALSE(envelope.running) << "an instant fade-out ends at once";
}

TEST(BlenderHeader, PendingFadeOutHoldsTheWeight)
{
    BlenderHeader envelope = runningEnvelope(1.0f);
    envelope.weight = 0.6f;
    ASSERT_TRUE(envelope.setFinish(5.0, 1.0));
    // Time 1 lies before the finish at 5, so the weight must stay at 0.6 and neither restart its
    // rise nor begin to fall.
    envelope.update(step(1.0));
    EXPECT_FLOAT_EQ(envelope.weight, 0.6f);
    envelope.update(step(4.5)); // time 5.5: halfway down from 0.6 to 0
    EXPECT_FLOAT_EQ(envelope.weight, 0.3f);
}

TEST(BlenderHeader, FadeOutNeedsAWeightToStart)
{
    BlenderHeader envelope = runningEnvelope(1.0f);
    ASSERT_TRUE(envelope.setStart(0.0, 4.0));
    // Written directly, because setFinish on a running envelope would also clear start, and this
    // case needs both ramps. At time 1 of a fade-in of 4 the weight is 0.25.
    envelope.finish = 0.0; // due at once, but the weight is still exactly 0
    envelope.update(step(1.0));
    EXPECT_FLOAT_EQ(envelope.weight, 0.25f) << "the fade-in is computed instead";
    EXPECT_TRUE(envelope.running);
}

TEST(BlenderHeader, SetterRefusals)
{
    // Only negative values are refused; other tests pass 0 as a time and as a blend and succeed.
    const struct {
        bool finish;
        double at;
        double blend;
        const char* message;
    } cases[] = {
        {false, -1.0, 1.0, "BlenderHeader: start must be more than 0"},
        {false, 1.0, -1.0, "BlenderHeader: start blend must be positive or zero"},
        {true, -1.0, 1.0, "BlenderHeader: end must be more than 0"},
        {true, 1.0, -0.5, "BlenderHeader: end blend must be positive or zero"},
    };
    for (const auto& c : cases) {
        ScopedLogger log;
        BlenderHeader envelope;
        const BlenderFade fadeIn = envelope.fadeIn;
        const bool ok = c.finish ? envelope.setFinish(c.at, c.blend) : envelope.setStart(c.at, c.blend);
        EXPECT_FALSE(ok) << c.message;
        EXPECT_EQ(log->lastText(), c.message);
        EXPECT_EQ(c.finish ? envelope.finish : envelope.start, c.at) << "the time stays stored";
        EXPECT_EQ(envelope.fadeIn.rate, fadeIn.rate) << "no ramp is set";
    }
}

TEST(BlenderHeader, InvalidCurveIsLoggedAndMadeLinear)
{
    // 25 is above the range and -0.5 below it. NaN compares false with both bounds, so a check
    // written only as "below or above" would let it through.
    for (const float curve : {25.0f, -0.5f, std::nanf("")}) {
        ScopedLogger log;
        BlenderHeader envelope = runningEnvelope(curve);
        envelope.finish = 9.0;
        const BlenderFade fadeOut = envelope.fadeOut;
        // False does not mean that nothing was set: the fade-in is still stored as a linear ramp,
        // with rate 1 / 2 = 0.5 for the blend of 2.
        EXPECT_FALSE(envelope.setStart(1.0, 2.0)) << curve;
        EXPECT_EQ(log->lastText(), CURVE_MESSAGE);
        EXPECT_EQ(envelope.fadeIn.exponent, 1.0f);
        EXPECT_EQ(envelope.fadeIn.rate, 0.5);
        EXPECT_EQ(envelope.fadeIn.from, 0.0f);
        EXPECT_EQ(envelope.fadeIn.to, 1.0f);
        EXPECT_EQ(envelope.fadeOut.from, fadeOut.from) << "the rest of the envelope is unchanged";
        EXPECT_EQ(envelope.finish, 9.0);
    }
}

TEST(BlenderHeader, ScriptOperations)
{
    BlenderHeader envelope;
    EXPECT_FALSE(envelope.enabled());
    envelope.time = 5.0;
    EXPECT_TRUE(envelope.run());
    EXPECT_EQ(envelope.time, 0.0);
    EXPECT_TRUE(envelope.running);
    EXPECT_FALSE(envelope.enabled()) << "running but weight 0";
    // The weight makes the difference: enabled() was false with running alone, and run() is
    // refused once a weight is there too.
    envelope.weight = 0.4f;
    EXPECT_TRUE(envelope.enabled());
    EXPECT_FALSE(envelope.run()) << "already running with a weight";

    // restart goes through in the very state in which run() has just refused.
    envelope.restart();
    EXPECT_EQ(envelope.low, 0.4f) << "restart keeps the present weight as low";
    envelope.stop();
    EXPECT_FALSE(envelope.running);
    EXPECT_EQ(envelope.weight, 0.0f);
}

TEST(BlenderHeader, RecordLayout)
{
    BlenderHeader envelope;
    MemoryStream fresh;
    // Each ramp takes 20 bytes, a double and three floats. Two ramps and the 4-byte weight put the
    // running byte at offset 44. Another 32 bytes follow it, then the curve at 77 ends the record
    // at 81.
    EXPECT_EQ(envelope.write(fresh), 81);
    EXPECT_EQ(fresh.size(), 81);

    envelope.curve = 0.5f;
    ASSERT_TRUE(envelope.setStart(1.5, 2.0));
    ASSERT_TRUE(envelope.setFinish(7.0, 3.0));
    envelope.restart();
    // Moves the clock to 2.25 and the weight to about 0.469, so the round trip below carries a
    // state that differs from the defaults.
    envelope.update(step(2.25));
    MemoryStream stream;
    ASSERT_EQ(envelope.write(stream), 81);
    const std::string bytes = test::contentsOf(stream);
    double rate = 0;
    std::memcpy(&rate, bytes.data(), 8);
    EXPECT_EQ(rate, 0.5) << "fade-in rate first";
    EXPECT_EQ(bytes[44], 1) << "running byte after both ramps and the weight";
    float curve = 0;
    // Offset 77 is not aligned for a float, so the bytes are copied out rather than read through a
    // cast pointer.
    std::memcpy(&curve, bytes.data() + 77, 4);
    EXPECT_EQ(curve, 0.5f) << "curve last";

    BlenderHeader loaded;
    stream.setPosition(0);
    ASSERT_EQ(loaded.read(stream), 81);
    MemoryStream again;
    EXPECT_GE(loaded.write(again), 0);
    // Comparing the two records byte by byte also covers the fields that are not checked one by
    // one.
    EXPECT_EQ(test::contentsOf(again), bytes);
    EXPECT_EQ(loaded.weight, envelope.weight);
    EXPECT_EQ(loaded.running, true);
}

TEST(BlenderHeader, WriteStopsAtTheFirstFailingField)
{
    BlenderHeader envelope;
    // Nine writes succeed, 20 + 20 + 4 = 44 bytes, and the tenth fails. write must hand back the
    // stream's own code and send no later field.
    test::FailingStream stream(9, -5); // fadeIn 4 fields, fadeOut 4, weight, then running
    EXPECT_EQ(envelope.write(stream), -5);
    EXPECT_EQ(stream.contents().size(), 44u);
}

TEST(BlenderHeader, MalformedRecords)
{
    BlenderHeader source;
    source.weight = 0.75f;
    MemoryStream written;
    EXPECT_GE(source.write(written), 0);
    const std::string good = test::contentsOf(written);

    // A stream that ends too early gives -1, while a stream that fails passes on its own code. In
    // the last row all 81 bytes are present, but the ninth read, the weight, returns -9.
    const struct {
        size_t keep;      // bytes of the good record left in the stream
        int32_t goodReads; // reads before the stream fails with -9
        int32_t expected;
        const char* what;
    } cases[] = {
        {0, 100, -1, "empty"},
        {44, 100, -1, "cut before the running byte"},
        {80, 100, -1, "one byte short"},
        {81, 8, -9, "the weight read fails"},
    };
    for (const auto& c : cases) {
        ScopedLogger log;
        test::FailingStream stream(good.substr(0, c.keep), c.goodReads, -9);
        BlenderHeader envelope;
        // The good record holds low 0 and weight 0.75, so fields stored before the whole record
        // had arrived would show up in the checks below.
        envelope.low = 0.125f;
        EXPECT_EQ(envelope.read(stream), c.expected) << c.what;
        EXPECT_EQ(envelope.low, 0.125f) << c.what << ": nothing taken from a broken record";
        EXPECT_EQ(envelope.weight, 0.0f) << c.what;
        EXPECT_EQ(log->lastText(), "Can't read BlenderHeader: stream data truncated or broken") << c.what;
    }

    // Any non-zero running byte reads as running.
    std::string bytes = good;
    bytes[44] = 7;
    MemoryStream odd = test::memoryStreamOf(bytes);
    BlenderHeader envelope;
    ASSERT_EQ(envelope.read(odd), 81);
    EXPECT_TRUE(envelope.running);
}

} // namespace
} // namespace kv
