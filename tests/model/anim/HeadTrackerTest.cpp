/*
 * Checks how a head tracker picks a point to look at, hands it to the bones, alternates between
 * looking and glancing away, and is saved. A fake world supplies the dialog, the characters near
 * by, the controller's target and the time step. update() reads that world to choose the target
 * and run the timers, and targetFor() then decides whether a bone with a given reach gets the
 * point. The two share the target distance: targetFor() measures it and the timers depend on it.
 * The record tests write a tracker to a memory stream and read it back, also from damaged bytes.
 */
#include "model/anim/HeadTracker.h"

#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "core/util/Random.h"
#include "model/anim/TrackerSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace kv {
namespace {

// What the world around a model shows its head tracker.
struct Surroundings {
    // The table of target cases fills these members by position, so changing their order changes
    // the meaning of its rows.
    bool dialog = false;
    std::optional<Vector3> dialogTarget;
    std::optional<LookCandidate> main;
    std::optional<LookCandidate> nearest;
    bool lowers = false;
    std::optional<Vector3> eyeTarget;
    double delta = 0.0;
};

// The surroundings are a separate plain struct because a class with virtual functions cannot be
// brace-initialised as an aggregate, which the case tables need. Inheriting them lets a test
// change the world between updates by setting a member.
struct WorldFake : HeadTrackerWorld, Surroundings {
    WorldFake() = default;
    explicit WorldFake(const Surroundings& surroundings) : Surroundings(surroundings) {}

    bool dialogActive() const override { return dialog; }
    bool dialogLookTarget(Vector3& out) override { return give(dialogTarget, out); }
    bool mainCharacter(LookCandidate& out) override { return give(main, out); }
    bool nearestModel(LookCandidate& out) override { return give(nearest, out); }
    bool lowersCrouchingTargets() const override { return lowers; }
    bool controllerEyeTarget(Vector3& out) override { return give(eyeTarget, out); }
    double worldDelta() const override { return delta; }

    template <typename T>
    static bool give(const std::optional<T>& value, T& out)
    {
        // With no value the output stays untouched, so the caller has to go by the returned flag.
        if (value)
            out = *value;
        return value.has_value();
    }
};

LookCandidate candidateAt(const Vector3& position)
{
    LookCandidate candidate;
    candidate.position = position;
    candidate.hasHead = true;
    // The head is at 1.7 and the eye height is 1.6, so a result shows which of the two was used.
    candidate.head = position + Vector3 {0.0f, 1.7f, 0.0f};
    candidate.eyeHeight = 1.6f;
    return candidate;
}

TEST(HeadTrackerTarget, TheTargetComesFromTheDialogTheMainCharacterNearByOrTheNearestModel)
{
    LookCandidate crouching = candidateAt({1.0f, 0.0f, 0.0f});
    crouching.crouching = true;
    LookCandidate headless = candidateAt({1.0f, 0.0f, 0.0f});
    headless.hasHead = false;
    // A dialog shuts out the other sources: even without a choice of its own it ignores a main
    // character at distance 1. Outside it, the main character wins up to and including 2.0, then
    // the nearest model. A crouching target seen low is lowered by 0.3 of its eye height, 1.7 -
    // 0.48 = 1.22. A candidate without a head gives no target and does not fall back to the
    // controller.
    const struct {
        Surroundings world;
        bool traceController;
        std::optional<Vector3> target;
        uint8_t outsideDialog;
        const char* what;
    } cases[] = {
        {{true, Vector3 {1, 2, 3}, candidateAt({1, 0, 0}), {}, false, {}, 0.0}, false, Vector3 {1, 2, 3}, 0,
         "a dialog's choice"},
        {{true, {}, candidateAt({1, 0, 0}), {}, false, {}, 0.0}, false, {}, 0, "a dialog without a choice"},
        {{false, {}, candidateAt({2, 0, 0}), candidateAt({0, 0, 3}), false, {}, 0.0}, false, Vector3 {2, 1.7f, 0}, 1,
         "the main character at 2.0"},
        {{false, {}, candidateAt({2.1f, 0, 0}), candidateAt({0, 0, 3}), false, {}, 0.0}, false, Vector3 {0, 1.7f, 3},
         1, "the main character beyond 2.0: the nearest model"},
        {{false, {}, {}, crouching, false, {}, 0.0}, false, Vector3 {1, 1.7f, 0}, 1,
         "a crouching target with the camera standing"},
        {{false, {}, {}, crouching, true, {}, 0.0}, false, Vector3 {1, 1.7f - 0.3f * 1.6f, 0}, 1,
         "a crouching target seen low"},
        {{false, {}, {}, headless, false, Vector3 {9, 9, 9}, 0.0}, true, {}, 1, "a candidate without a head"},
        {{false, {}, {}, {}, false, Vector3 {9, 9, 9}, 0.0}, false, {}, 1, "nobody, the controller not followed"},
        {{false, {}, {}, {}, false, Vector3 {9, 9, 9}, 0.0}, true, Vector3 {9, 9, 9}, 1,
         "nobody, the controller followed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorldFake world(c.world);
        TrackerSettings settings;
        settings.traceControllerTarget = c.traceController;
        HeadTracker tracker;
        // Start with a target set, so that the rows expecting none prove that update() clears it.
        tracker.hasTarget = 1;
        tracker.update(1.0, {}, world, settings);
        EXPECT_EQ(tracker.outsideDialog, c.outsideDialog);
        ASSERT_EQ(tracker.hasTarget != 0, c.target.has_value());
        if (c.target) {
            EXPECT_NEAR(tracker.target.x, c.target->x, 1e-6f);
            EXPECT_NEAR(tracker.target.y, c.target->y, 1e-6f);
            EXPECT_NEAR(tracker.target.z, c.target->z, 1e-6f);
        }
    }
}

TEST(HeadTrackerTarget, ABoneFollowsWithinReachWhileLooking)
{
    // Three away from the origin, where the bone asks from: inside a reach of 4.0 and outside 2.8.
    const Vector3 target {0.0f, 0.0f, 3.0f};
    // A negative reach gives the point 100 units down the camera's negative third axis, here z = 3
    // - 100 = -97.
    PoseMatrix camera = PoseMatrix::translation({1.0f, 2.0f, 3.0f});
    const struct {
        float reach;
        uint8_t outsideDialog;
        double lookTimer;
        const PoseMatrix* camera;
        std::optional<Vector3> point;
        const char* what;
    } cases[] = {
        {4.0f, 1, 5.0, nullptr, target, "the eyes reach 4.0"},
        {2.8f, 1, 5.0, nullptr, {}, "the head reaches 2.8"},
        {0.0f, 1, 5.0, nullptr, {}, "no reach"},
        {4.0f, 1, -1.0, nullptr, {}, "looking away"},
        {2.8f, 0, -1.0, nullptr, target, "a dialog's target is always followed"},
        {-1.0f, 1, 5.0, &camera, Vector3 {1.0f, 2.0f, -97.0f}, "a negative reach looks along the camera"},
        {-1.0f, 1, 5.0, nullptr, {}, "a negative reach without a camera"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeadTracker tracker;
        tracker.target = target;
        tracker.hasTarget = 1;
        // Zero means the target came from a dialog, and then neither the reach nor a run-out look
        // timer holds the bone back.
        tracker.outsideDialog = c.outsideDialog;
        tracker.lookTimer = c.lookTimer;
        EXPECT_EQ(tracker.targetFor({}, c.reach, c.camera), c.point);
    }
    HeadTracker none;
    EXPECT_EQ(none.targetFor({}, 4.0f, nullptr), std::nullopt);
}

TEST(HeadTrackerTimers, GlancesAwayComeSoonerAndLastLongerTheFartherTheTarget)
{
    // From 1.5 to 20 the time away grows and the next look shortens. The row for 40 repeats the
    // one for 20, so the distance stops mattering there.
    const struct {
        float distance;
        double awayLow, awayHigh;
        double againLow, againHigh;
    } cases[] = {{1.5f, 3.375, 5.375, 6.0, 7.0}, {20.0f, 8.0, 10.0, 1.375, 2.375}, {40.0f, 8.0, 10.0, 1.375, 2.375}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        // The timers are drawn at random, so ranges are checked over twenty fixed seeds, which
        // keeps a failure repeatable.
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            seedRandom(seed);
            WorldFake world;
            world.nearest = candidateAt({0.0f, 0.0f, c.distance});
            HeadTracker tracker;
            // The timers use the distance last measured by targetFor(), which has not been called
            // yet, so it is set by hand.
            tracker.targetDistance = c.distance;
            // The world's step is still 0, so the first look time is drawn and nothing is taken
            // off it before the checks.
            tracker.update(0.0, {}, world, TrackerSettings {});
            EXPECT_GE(tracker.lookTimer, 5.0);
            EXPECT_LE(tracker.lookTimer, 8.0);
            world.delta = 0.25;
            int32_t frames = 0;
            // At most 8.0 / 0.25 = 32 steps are needed; the frame limit ends the loop if the timer
            // never runs out.
            while (tracker.lookTimer > 0.0 && frames++ < 100)
                tracker.update(0.0, {}, world, TrackerSettings {});
            ASSERT_TRUE(tracker.lookingAway());
            // Asked from the model's eyes, so the distance stays the same.
            EXPECT_EQ(tracker.targetFor({0.0f, 1.7f, 0.0f}, 100.0f, nullptr), std::nullopt);
            // The distance is measured even when no point is given, so the timers keep a current
            // value during a glance away.
            EXPECT_FLOAT_EQ(tracker.targetDistance, c.distance);
            EXPECT_TRUE(tracker.hasTarget) << "the target stays chosen while looking away";
            EXPECT_GE(tracker.awayTimer, c.awayLow);
            EXPECT_LE(tracker.awayTimer, c.awayHigh);
            while (tracker.lookingAway() && frames++ < 200)
                tracker.update(0.0, {}, world, TrackerSettings {});
            EXPECT_GE(tracker.lookTimer, c.againLow);
            EXPECT_LE(tracker.lookTimer, c.againHigh);
        }
    }
    // Put the default seed back, so that later tests do not depend on the last seed used here.
    seedRandom(RandomGenerator::DEFAULT_SEED);
}

TEST(HeadTrackerTimers, ATargetCloserThanOneAndAHalfIsNeverLookedAwayFrom)
{
    WorldFake world;
    world.nearest = candidateAt({0.0f, 0.0f, 1.0f});
    world.delta = 0.5;
    HeadTracker tracker;
    tracker.targetDistance = 1.0f;
    // A hundred steps of 0.5 make 50 seconds, far beyond the first look time of at most 8, so the
    // timer would have run out within the loop.
    for (int32_t frame = 0; frame < 100; ++frame) {
        tracker.update(0.0, {}, world, TrackerSettings {});
        ASSERT_FALSE(tracker.lookingAway()) << frame;
    }
}

TEST(HeadTrackerRecord, TheChoiceIsSavedAndTheTimersStartAfresh)
{
    HeadTracker tracker;
    // Differs from the default of 0x2 checked at the end, so the value read back must come from
    // the record.
    tracker.flags = 0x6;
    tracker.target = {1.0f, 2.0f, 3.0f};
    tracker.hasTarget = 1;
    tracker.outsideDialog = 0;
    tracker.lookTimer = 3.0;
    MemoryStream saved;
    ASSERT_EQ(tracker.write(saved), HeadTracker::RECORD_BYTES);
    // Writing leaves the stream at its end, so it has to be rewound before reading.
    ASSERT_EQ(saved.setPosition(0), 0);
    HeadTracker read;
    ASSERT_EQ(read.read(saved), HeadTracker::RECORD_BYTES);
    EXPECT_EQ(read.flags, 0x6u);
    EXPECT_EQ(read.target, tracker.target);
    EXPECT_EQ(read.hasTarget, 1);
    EXPECT_EQ(read.outsideDialog, 0);
    // The look timer of 3.0 is not restored; 0 makes the next update draw a new one.
    EXPECT_EQ(read.lookTimer, 0.0);
    EXPECT_EQ(HeadTracker {}.flags, 0x2u);
}

TEST(HeadTrackerRecord, BadRecordsAreRefused)
{
    ScopedLogger log;
    HeadTracker tracker;
    tracker.target = {1.0f, 2.0f, 3.0f};
    MemoryStream saved;
    ASSERT_EQ(tracker.write(saved), HeadTracker::RECORD_BYTES);
    const std::string bytes(reinterpret_cast<const char*>(saved.data()), static_cast<size_t>(saved.size()));
    std::string notANumber = bytes;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Replaces four bytes in place, so the record keeps its full length and is refused for its
    // value, not its size.
    std::memcpy(notANumber.data() + 8, &nan, 4);
    for (const std::string& record : {bytes.substr(0, 17), notANumber}) {
        MemoryStream in;
        ASSERT_EQ(in.write(record.data(), static_cast<int32_t>(record.size())), static_cast<int32_t>(record.size()));
        ASSERT_EQ(in.setPosition(0), 0);
        HeadTracker read;
        // Values unlike those in the record, so that a read which stored something before failing
        // would show.
        read.target = {4.0f, 5.0f, 6.0f};
        EXPECT_LT(read.read(in), 0);
        EXPECT_EQ(read.target, (Vector3 {4.0f, 5.0f, 6.0f}));
    }
    // One error for each of the two bad records.
    EXPECT_EQ(log->errorCount(), 2);
}

} // namespace
} // namespace kv
