/*
 * Checks how single bones turn toward a look target, from the table of tracked bones up to whole
 * runs over time. The early tests cover the parts: finding a table row, making a tracker from it,
 * the sway added to a look and the fading when a hand is close. The run tests then put a head
 * tracker, a look distance, a time and settings into a frame and pass it to runBoneTracker, which
 * changes the local pose in place. Most of them switch off sway and smoothing, so that one call
 * shows the full turn. The turn is measured from the resulting rotation.
 */
#include "model/anim/BoneTracker.h"

#include "core/log/Logger.h"
#include "core/math/Rotation.h"
#include "model/anim/HeadTracker.h"
#include "model/anim/ModelSkeleton.h"
#include "model/anim/TrackerSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <vector>

namespace kv {
namespace {

constexpr float PI = std::numbers::pi_v<float>;

// The turn of a rotation away from the identity, in radians.
float turnOf(const Quaternion& q)
{
    // The w of a unit quaternion is the cosine of half the angle. The absolute value is taken
    // because q and -q are the same rotation, and the minimum keeps a rounded w such as 1.0000001
    // from making acos return NaN.
    return 2.0f * std::acos(std::min(std::fabs(q.w), 1.0f));
}

// Settings without any sway, so that a bone turns only toward its target.
TrackerSettings stillSettings()
{
    TrackerSettings settings;
    settings.ampX = settings.ampY = settings.glanceAmpX = settings.glanceAmpY = {};
    settings.headAmpX = settings.headAmpY = {};
    return settings;
}

// A tracker of that row at full map weight, without smoothing.
BoneTracker unsmoothedTracker(const char* bone)
{
    BoneTracker tracker;
    // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void.
    EXPECT_TRUE(initBoneTracker(findBoneTrackerKind(bone), 1.0f, tracker));
    // A smoothed tracker starts at the animated pose, so without this a single run would show no
    // turn.
    tracker.smoother.release();
    return tracker;
}

// A target `distance` from the origin at which a bone standing there in its
// bind pose (looking along its third axis) turns `angle` about its first axis.
Vector3 targetTurning(float angle, float distance)
{
    // Angle 0 gives a point straight down the negative third axis. For 0.2 pi and distance 3 the
    // point is about (0, -1.76, -2.43), whose length is again 3, so angle and reach can be chosen
    // separately.
    return Vector3 {0.0f, -std::sin(angle), -std::cos(angle)} * distance;
}

HeadTracker lookingAt(const Vector3& target)
{
    HeadTracker head;
    head.target = target;
    head.hasTarget = 1;
    // A positive look timer means the head is not glancing away, which would otherwise leave the
    // bones without a target.
    head.lookTimer = 5.0;
    return head;
}

TEST(BoneTrackerTable, OnlyTheTableNamesAreTrackedExactly)
{
    // Matching is by exact case: "eyel" is found but "eyeL" is not.
    const struct {
        const char* bone;
        int32_t kind;
    } cases[] = {{"bip01 spine", TRACKER_SPINE}, {"bip01 spine2", TRACKER_SPINE}, {"bip01 head", TRACKER_HEAD},
                 {"eyel", TRACKER_EYE}, {"eyer", TRACKER_EYE}, {"eyeL", -1}, {"Bip01 Head", -1}, {"bip01 neck", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bone);
        // The lookup returns a table row, not a kind. Several rows can share a kind, as the two
        // spine bones do, so the kind is read through the row, and -1 must not be used as an
        // index.
        const int32_t row = findBoneTrackerKind(c.bone);
        EXPECT_EQ(row < 0 ? -1 : BONE_TRACKER_KINDS[static_cast<size_t>(row)].kind, c.kind);
    }
}

TEST(BoneTrackerTable, ATrackerTakesTheMapWeightTimesItsRowsFactor)
{
    // For the spine, 1.0 times the row's factor gives 0.2. The eye's 2.0 shows that the weight is
    // not capped at 1, while a weight of 0 or none at all makes no tracker. The time constants
    // rise evenly from stage to stage, for the spine from 1.5 to 5.0 in steps of 0.7.
    const struct {
        const char* bone;
        std::optional<float> mapWeight;
        bool made;
        float weight;
        std::vector<float> taus;
    } cases[] = {
        {"bip01 head", 0.5f, true, 0.5f, {0.4f, 0.6f, 0.8f}},
        {"bip01 head", 0.0f, false, 0.0f, {}},
        {"bip01 head", std::nullopt, false, 0.0f, {}},
        {"bip01 spine1", 1.0f, true, 0.2f, {1.5f, 2.2f, 2.9f, 3.6f, 4.3f, 5.0f}},
        {"eyer", 2.0f, true, 2.0f, {0.2f, 0.3f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bone);
        BoneTracker tracker;
        ASSERT_EQ(initBoneTracker(findBoneTrackerKind(c.bone), c.mapWeight, tracker), c.made);
        if (!c.made)
            continue;
        EXPECT_FLOAT_EQ(tracker.weight, c.weight);
        // Making a tracker does not start it; the first run does.
        EXPECT_FALSE(tracker.active());
        ASSERT_EQ(tracker.smoother.stages.size(), c.taus.size());
        for (size_t i = 0; i < c.taus.size(); ++i)
            EXPECT_FLOAT_EQ(tracker.smoother.stages[i].tau, c.taus[i]);
    }
    BoneTracker none;
    EXPECT_FALSE(initBoneTracker(6, 1.0f, none));
    // -1 is what the lookup returns for an unknown name, so its result can be passed on unchecked
    // and is refused here.
    EXPECT_FALSE(initBoneTracker(-1, 1.0f, none));
}

TEST(BoneTrackerSway, AGlanceIsAllOrNothing)
{
    // Only the eyes' glance terms left: horizontally 0.5 sin 0.2t + 0.5 cos t
    // + sin 2t against -1 and 1, vertically cos 0.1t + 0.5 sin t + cos 1.5t
    // against -1.5 and 1.5.
    TrackerSettings settings;
    settings.ampX = settings.ampY = {};
    const struct {
        double time;
        float x;
        float y;
        const char* what;
    } cases[] = {
        {0.0, 0.0f, 1.5f, "0.5 across is nothing; 2 up is 1.5"},
        {0.5, 1.0f, 1.5f, "1.33 across is exactly 1"},
        {2.0, 0.0f, 0.0f, "-0.77 and 0.45 are nothing"},
        {2.3, -1.0f, 0.0f, "-1.1 across is exactly -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Vector3 sway = trackerSway(TRACKER_EYE, c.time, settings);
        // The sway is a unit vector, and normalising scales its parts alike, so x / z * 10 gives
        // back the offset at a depth of 10. For example (0, 1.5, 10) keeps the ratio 0.15 and
        // yields 1.5.
        EXPECT_NEAR(sway.x / sway.z * 10.0f, c.x, 1e-5f);
        EXPECT_NEAR(sway.y / sway.z * 10.0f, c.y, 1e-5f);
        EXPECT_NEAR(length(sway), 1.0f, 1e-6f);
    }
    // An unknown kind yields the zero vector and not a unit direction.
    EXPECT_EQ(trackerSway(7, 1.0, settings), (Vector3 {}));
    const Vector3 head = trackerSway(TRACKER_HEAD, 0.0, TrackerSettings {});
    EXPECT_NEAR(head.x / head.z * 10.0f, -0.05f, 1e-6f) << "cos 0 of the second term";
    EXPECT_NEAR(head.y / head.z * 10.0f, 0.09f, 1e-6f);
}

TEST(BoneTrackerHands, AHandNearTheBoneFadesTrackingOut)
{
    ModelSkeleton skeleton;
    for (const char* name : {"bip01 head", "bip01 l hand", "bip01 r hand"}) {
        SkeletonBone& bone = skeleton.bones.emplace_back();
        // Bone names sit in a fixed-size array; snprintf cuts an overlong name and still ends it
        // with a zero.
        std::snprintf(bone.name.data(), bone.name.size(), "%s", name);
    }
    // The right hand stands far off, so the factor follows the left hand alone, which is bone 1 in
    // the order above.
    skeleton.bones[2].matrix.origin = {5.0f, 0.0f, 0.0f};
    const TrackerSettings settings;
    // Tracking is off up to 0.3, full from 0.45 and linear between: (0.375 - 0.3) / 0.15 = 0.5.
    const struct {
        float leftHand;
        float factor;
    } cases[] = {{0.2f, 0.0f}, {0.3f, 0.0f}, {0.375f, 0.5f}, {0.45f, 1.0f}, {0.5f, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leftHand);
        skeleton.bones[1].matrix.origin = {0.0f, c.leftHand, 0.0f};
        EXPECT_NEAR(handsDistanceFactor(skeleton, {}, settings), c.factor, 1e-5f);
    }
    // Without hand bones there is nothing to fade for, so tracking stays at full strength.
    ModelSkeleton handless;
    EXPECT_EQ(handsDistanceFactor(handless, {}, settings), 1.0f);
}

TEST(BoneTrackerRun, EachBoneFollowsOnlyWithinItsReach)
{
    // A look distance of 4: the eyes reach 4, the head 2.8, the spine 1.6.
    const TrackerSettings settings = stillSettings();
    const float angle = 0.2f * PI;
    // At distance 3 the target lies between the head's reach of 2.8 and the eyes' 4, so the eye
    // alone turns.
    HeadTracker head = lookingAt(targetTurning(angle, 3.0f));
    const BoneTrackerFrame frame {&head, nullptr, 4.0f, 10.0, &settings};
    const struct {
        const char* bone;
        float turn;
    } cases[] = {{"eyel", angle}, {"bip01 head", 0.0f}, {"bip01 spine2", 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bone);
        BoneTracker tracker = unsmoothedTracker(c.bone);
        // Overrides the row's own factor, so that a turn of 0 can come from the reach and not from
        // a small weight.
        tracker.weight = 1.0f;
        BoneTransform local;
        const PoseMatrix parent = PoseMatrix::identity();
        ASSERT_TRUE(runBoneTracker(tracker, local, BoneTransform {}, &parent, 1.0f, frame));
        EXPECT_NEAR(turnOf(local.rotation), c.turn, 1e-4f);
        // The run writes the measured distance back through the frame's pointer, also for bones
        // that cannot reach the target.
        EXPECT_FLOAT_EQ(head.targetDistance, 3.0f);
    }
}

TEST(BoneTrackerRun, ATurnBeyondTheLimitKeepsTheAnimatedPose)
{
    const TrackerSettings settings = stillSettings();
    // A turn past the limit is dropped, not clamped: 0.45 pi leads to 0 and not to 0.4 pi. The
    // target stands at distance 1, within the head's reach, so the limit is what decides.
    const struct {
        float angle;
        float turn;
        const char* what;
    } cases[] = {
        {0.3f * PI, 0.3f * PI, "within 0.4 pi: turned"},
        {0.45f * PI, 0.0f, "beyond 0.4 pi: the animated pose stays"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeadTracker head = lookingAt(targetTurning(c.angle, 1.0f));
        const BoneTrackerFrame frame {&head, nullptr, 4.0f, 10.0, &settings};
        BoneTracker tracker = unsmoothedTracker("bip01 head");
        BoneTransform local;
        const PoseMatrix parent = PoseMatrix::identity();
        ASSERT_TRUE(runBoneTracker(tracker, local, BoneTransform {}, &parent, 1.0f, frame));
        EXPECT_NEAR(turnOf(local.rotation), c.turn, 1e-4f);
    }
}

TEST(BoneTrackerRun, HandsAndWeightScaleTheTurnAndTheBindPosePullsTheTranslation)
{
    const TrackerSettings settings = stillSettings();
    const float angle = 0.2f * PI;
    HeadTracker head = lookingAt(targetTurning(angle, 1.0f));
    const BoneTrackerFrame frame {&head, nullptr, 4.0f, 10.0, &settings};
    BoneTransform bind;
    bind.translation = {0.0f, 0.0f, 0.0f};
    // Weight and hands multiply, so halving either one halves the turn, and hands at 0 leave the
    // animated pose even at full weight.
    const struct {
        float weight;
        float hands;
        float turn;
    } cases[] = {{1.0f, 1.0f, angle}, {0.5f, 1.0f, 0.5f * angle}, {1.0f, 0.5f, 0.5f * angle}, {1.0f, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weight);
        SCOPED_TRACE(c.hands);
        BoneTracker tracker = unsmoothedTracker("eyel");
        tracker.weight = c.weight;
        BoneTransform local;
        local.translation = {0.0f, 0.1f, 0.0f};
        // The parent's -0.1 cancels the local 0.1, so the bone stands at the origin, where
        // targetTurning expects it.
        const PoseMatrix parent = PoseMatrix::translation({0.0f, -0.1f, 0.0f});
        ASSERT_TRUE(runBoneTracker(tracker, local, bind, &parent, c.hands, frame));
        // The third row, with weight 1 and hands 0.5, turns by 0.1 pi and leaves the translation
        // at 0.1 * (1 - 0.5) = 0.05.
        EXPECT_NEAR(turnOf(local.rotation), c.turn, 1e-4f);
        // The look pose stands weight of the way to the bind pose, the result
        // hands of the way to the look pose.
        EXPECT_NEAR(local.translation.y, 0.1f * (1.0f - c.weight * c.hands), 1e-6f);
    }
}

TEST(BoneTrackerRun, WithoutAParentPoseNothingMoves)
{
    const TrackerSettings settings = stillSettings();
    HeadTracker head = lookingAt(targetTurning(0.2f * PI, 1.0f));
    const BoneTrackerFrame frame {&head, nullptr, 4.0f, 10.0, &settings};
    BoneTracker tracker = unsmoothedTracker("eyel");
    BoneTransform local;
    local.translation = {1.0f, 2.0f, 3.0f};
    const BoneTransform before = local;
    // Null stands for a missing parent pose. The result is false and the local pose must come back
    // exactly as it was, even though the target is in reach.
    EXPECT_FALSE(runBoneTracker(tracker, local, BoneTransform {}, nullptr, 1.0f, frame));
    EXPECT_EQ(local, before);
    EXPECT_TRUE(tracker.active()) << "the smoother starts all the same";
}

TEST(BoneTrackerRun, TheSmootherStartsAtTheAnimatedPoseAndClosesOnTheLook)
{
    ScopedLogger log;
    const TrackerSettings settings = stillSettings();
    const float angle = 0.2f * PI;
    HeadTracker head = lookingAt(targetTurning(angle, 1.0f));
    BoneTracker tracker;
    ASSERT_TRUE(initBoneTracker(findBoneTrackerKind("bip01 head"), 1.0f, tracker));
    const PoseMatrix parent = PoseMatrix::identity();
    std::vector<float> turns;
    // Steps of 0.04 seconds: frame 25 is one second in and frame 300 is twelve.
    for (int32_t frame = 0; frame <= 300; ++frame) {
        // The animated pose is made anew in each frame, so progress toward the look is kept in the
        // tracker and not in the pose.
        BoneTransform local;
        const BoneTrackerFrame inputs {&head, nullptr, 4.0f, 10.0 + frame * 0.04, &settings};
        ASSERT_TRUE(runBoneTracker(tracker, local, BoneTransform {}, &parent, 1.0f, inputs));
        turns.push_back(turnOf(local.rotation));
    }
    EXPECT_NEAR(turns.front(), 0.0f, 1e-5f);
    // The turn must not swing back on its way; the small margin allows for float rounding.
    for (size_t i = 1; i < turns.size(); ++i)
        EXPECT_GE(turns[i] + 1e-5f, turns[i - 1]) << i;
    EXPECT_GT(turns[25], 0.1f * angle) << "moving after a second";
    EXPECT_NEAR(turns.back(), angle, 0.01f) << "there after twelve seconds";
    EXPECT_EQ(log->errorCount(), 0);
}

TEST(BoneTrackerRun, ALookAlongTheBonesFirstAxisLeavesThePose)
{
    // No frame can be built around a look along the first axis; such a look
    // is beyond the turn limit anyway.
    const TrackerSettings settings = stillSettings();
    // This look is a quarter turn from the rest direction, 0.5 pi against the limit of 0.4 pi, and
    // at distance 1 it is well within reach.
    HeadTracker head = lookingAt({-1.0f, 0.0f, 0.0f});
    const BoneTrackerFrame frame {&head, nullptr, 4.0f, 10.0, &settings};
    BoneTracker tracker = unsmoothedTracker("eyel");
    BoneTransform local;
    const PoseMatrix parent = PoseMatrix::identity();
    ASSERT_TRUE(runBoneTracker(tracker, local, BoneTransform {}, &parent, 1.0f, frame));
    // Exact equality, since the pose has to be left alone and not rebuilt with rounding errors.
    EXPECT_EQ(local, BoneTransform {});
}

} // namespace
} // namespace kv
