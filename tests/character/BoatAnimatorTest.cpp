// The boat's swim states: the short swim that skips to its end, the turn
// and the swim toward a waypoint ahead, the final turn that waits for its
// animation when it is wide, the action at the end, the events the scripts
// get, and the end of a bodiless boat's controller at its first motion.
#include "BoatGame.h"

#include "support/LoggedTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

using test::boatPose;

// Common course of the swim tests: place a waypoint, make a control with or without a body, give
// the command, hang the handlers, step the animator, then compare its states, `host.events` and
// the log. `boat`, `host` and `log` belong to the fixture, so a test that loops over cases has to
// clear what an earlier round left in them.
class BoatAnimatorTest : public test::BoatGame {
protected:
    // Call this after `go2waypoint`: handlers set before the command hear nothing. The second
    // argument comes back as the first word in `host.events`, so "near", "moved" and "acted" tell
    // which handler ran. The event names are written in differing case on purpose of no test step:
    // each must simply be accepted.
    void handlers(BoatControl& boatControl)
    {
        EXPECT_TRUE(boatControl.setEvent("onmovedone", "moved"));
        EXPECT_TRUE(boatControl.setEvent("OnBeforeMoveDone", "near"));
        EXPECT_TRUE(boatControl.setEvent("onActionDone", "acted"));
    }
};

// A state inside the range but without a name answers with its number, as "state 13" does; a
// number outside the range, on either side, answers "unknown".
TEST(BoatStateNames, NamedStatesAndTheNamelessOnes)
{
    EXPECT_EQ(boatStateName(BOAT_BEGIN_SWIMMING), "Begin swimming");
    EXPECT_EQ(boatStateName(BOAT_SWIM_NEAR), "SwimNear");
    EXPECT_EQ(boatStateName(BOAT_SKIP_SWIMMING), "Skip swimming");
    EXPECT_EQ(boatStateName(BOAT_STATE_11), "state 11");
    EXPECT_EQ(boatStateName(BOAT_GOAL_MOVED), "state 13");
    EXPECT_EQ(boatStateName(14), "unknown");
    EXPECT_EQ(boatStateName(-1), "unknown");
}

// Angles are in radians, so 1.5708 is a quarter turn. For a target exactly behind, the sign is
// part of the expectation: +3.1415 would fail, as the tolerance is only 0.001.
TEST(BoatTurnAngle, PositiveTurnsLeftAndTheAngleIsWrappedIntoHalfATurn)
{
    struct Case {
        Vector3 facing;
        Vector3 desired;
        float expected;
        const char* what;
    } const cases[] = {
        {{1, 0, 0}, {1, 0, 0}, 0.0f, "straight ahead"},
        {{1, 0, 0}, {0, 0, 1}, 1.5708f, "toward +z is a left turn"},
        {{1, 0, 0}, {0, 0, -1}, -1.5708f, "toward -z is a right turn"},
        {{1, 0, 0}, {5, 3, 0}, 0.0f, "height does not count"},
        {{1, 0, 0}, {0, 2, 0}, 0.0f, "no horizontal part: no turn"},
        {{0, 0, -1}, {0, 0, 1}, -3.1415f, "behind: half a turn"},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(boatTurnAngle(c.facing, c.desired), c.expected, 1e-3f) << c.what;
}

// The buoy lies 0.2 ahead of the boat, so no turn toward it and no swim state appears. Since
// nothing asks for motion, the boat without a body gets through the same states as the one with a
// body.
TEST_F(BoatAnimatorTest, ASwimShorterThanTheSkipDistanceReachesItsEndWithoutMotionAndKeepsTheController)
{
    for (const bool withBody : {false, true}) {
        SCOPED_TRACE(withBody ? "with a body" : "without a body");
        host.events.clear();
        waypoint("buoy", boatPose(10.7f, 10.5f));
        BoatControl& boatControl = control(withBody);
        ASSERT_TRUE(boatControl.go2waypoint("buoy", false));
        handlers(boatControl);
        EXPECT_EQ(boatControl.animator().state(), BOAT_BEGIN_SWIMMING);
        // Ten updates are allowed but five states come back: the list ends at `BOAT_DONE`, where
        // the animator's update answers false.
        EXPECT_EQ(states(10), (std::vector<int32_t> {BOAT_AIM_REACHED, BOAT_ROTATE_DEST, BOAT_EXECUTE_ACTION,
                                  BOAT_SKIP_SWIMMING, BOAT_DONE}));
        EXPECT_EQ(host.events, (std::vector<std::string> {"BoatAnimator.onBeforeFinish(near, boat)",
                                   "BoatAnimator.onFinished(moved, boat)"}));
        // Reaching the end is not a reason to give the controller up; only motion without a body
        // is, see WithoutABodyTheFirstTurnEndsTheController.
        EXPECT_FALSE(boatControl.releaseRequested());
        EXPECT_FALSE(boatControl.animator().update(now)) << "Done answers false";
        EXPECT_EQ(boatControl.getState("movement"), "idle");
    }
}

// Fixes the order that `handlers` depends on: the same swim is run twice, and only the place of
// the handlers relative to the command differs.
TEST_F(BoatAnimatorTest, OnlyHandlersSetAfterTheCommandHearOfIt)
{
    struct Case {
        bool eventsFirst;
        std::vector<std::string> heard;
    } const cases[] = {
        {true, {}},
        {false, {"BoatAnimator.onBeforeFinish(near, boat)", "BoatAnimator.onFinished(moved, boat)"}},
    };
    waypoint("buoy", boatPose(10.7f, 10.5f));
    for (const Case& c : cases) {
        host.events.clear();
        BoatControl& boatControl = control(false);
        if (c.eventsFirst)
            handlers(boatControl);
        ASSERT_TRUE(boatControl.go2waypoint("buoy", false));
        if (!c.eventsFirst)
            handlers(boatControl);
        (void)states(10);
        EXPECT_EQ(host.events, c.heard) << (c.eventsFirst ? "handlers first" : "command first");
    }
}

TEST_F(BoatAnimatorTest, AWholeSwimTurnsSwimsFarSwimsNearAndEnds)
{
    waypoint("buoy", boatPose(11.5f, 10.5f));
    BoatControl& boatControl = control(true);
    ASSERT_TRUE(boatControl.go2waypoint("buoy", false));
    handlers(boatControl);
    // Straight ahead the turn ends at once; 1.0 is within distance_near.
    EXPECT_EQ(states(3), (std::vector<int32_t> {BOAT_ROTATE_TO_AIM, BOAT_SWIM, BOAT_SWIM_NEAR}));
    // The "near" event is already out while the boat is still swimming, and "moved" has to wait
    // for the end.
    EXPECT_EQ(host.events, (std::vector<std::string> {"BoatAnimator.onBeforeFinish(near, boat)"}));

    animate();
    // The pose of the boat is untouched by the step: the motion is only written to the encoder, so
    // the distance to the buoy is still 1.0 and the state holds.
    EXPECT_EQ(boatControl.animator().state(), BOAT_SWIM_NEAR) << "the boat has not moved yet";
    // fw at swim speed 2 for 0.1 s, times boat_swim_power and boat_swim_near_power.
    EXPECT_NEAR(boatControl.encoder().translation.x, 2.0f * 0.1f * 0.5f * 0.25f, 1e-5f);
    EXPECT_TRUE(boatControl.encoder().hasMotion);
    EXPECT_EQ(boatControl.getState("Direction"), "fw");

    // The test moves the boat by hand, to 0.1 from the buoy, which is close enough for the next
    // update to count the aim as reached.
    boat.setWorldPose(boatPose(11.4f, 10.5f));
    EXPECT_EQ(states(10), (std::vector<int32_t> {BOAT_AIM_REACHED, BOAT_ROTATE_DEST, BOAT_EXECUTE_ACTION,
                              BOAT_SKIP_SWIMMING, BOAT_DONE}));
    // The list still holds a single "near": the event is not sent again when the aim is reached.
    EXPECT_EQ(host.events, (std::vector<std::string> {"BoatAnimator.onBeforeFinish(near, boat)",
                               "BoatAnimator.onFinished(moved, boat)"}));
    EXPECT_FALSE(boatControl.releaseRequested());
}

// The counterpart of the short swim: here the buoy is 1.0 or 2.0 away, so the boat has to move,
// and a controller without a body cannot. The first update only leaves Begin swimming; the second
// one fails, logs the reason and answers false.
TEST_F(BoatAnimatorTest, WithoutABodyTheFirstTurnEndsTheController)
{
    struct Case {
        PoseMatrix buoy;
        std::vector<std::string> heard;
        const char* what;
    } const cases[] = {
        {boatPose(11.5f, 10.5f), {"BoatAnimator.onBeforeFinish(near, boat)"}, "ahead: aligned, yet the turn moves"},
        {boatPose(8.5f, 10.5f), {}, "behind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.events.clear();
        waypoint("buoy", c.buoy);
        BoatControl& boatControl = control(false);
        ASSERT_TRUE(boatControl.go2waypoint("buoy", false));
        handlers(boatControl);
        EXPECT_TRUE(update()) << "Begin swimming does not move";
        EXPECT_EQ(boatControl.animator().state(), BOAT_ROTATE_TO_AIM);
        EXPECT_FALSE(update()) << "the turn asks for the release";
        EXPECT_EQ(test::loggedTexts(log.get()),
            (std::vector<std::string> {" Try to walk model [boat] without physics: Movement encoder failed"}));
        // With the buoy ahead and near, the "near" event is sent although the boat never moves;
        // with the buoy behind, nothing is heard before the end.
        EXPECT_EQ(host.events, c.heard);
    }
}

// The boat faces +x, so a buoy 3 further along z is on its left and one 3 back is on its right,
// the signs that BoatTurnAngle checks. The pose stays as it is, so the angle never closes and
// every update stays in the turn.
TEST_F(BoatAnimatorTest, ATargetBehindTurnsByTheSignOfItsAngle)
{
    struct Case {
        PoseMatrix buoy;
        const char* direction;
    } const cases[] = {
        {boatPose(10.5f, 13.5f), "left"},
        {boatPose(10.5f, 7.5f), "right"},
    };
    for (const Case& c : cases) {
        waypoint("buoy", c.buoy);
        BoatControl& boatControl = control(true);
        ASSERT_TRUE(boatControl.go2waypoint("buoy", false));
        EXPECT_EQ(states(4), (std::vector<int32_t> {BOAT_ROTATE_TO_AIM, BOAT_ROTATE_TO_AIM, BOAT_ROTATE_TO_AIM,
                                 BOAT_ROTATE_TO_AIM}))
            << c.direction;
        EXPECT_EQ(boatControl.getState("direction"), c.direction);
        EXPECT_EQ(boatControl.getState("movement"), "rotate");
    }
}

// The buoy's heading decides the final turn: 3 degrees needs none, 10 turns at once, 20 waits for
// the blend, whichever the side. In steps of 0.1 s the 0.35 s blend still runs after three steps
// (0.3 s) and is over at the fourth (0.4 s), hence three times false, then true.
TEST_F(BoatAnimatorTest, TheFinalTurnWaitsForTheBlendOnlyWhenItIsWide)
{
    struct Case {
        float degrees;
        std::vector<bool> turns;
        int32_t endState;
        const char* what;
    } const cases[] = {
        {10.0f, {true, true, true, true, true}, BOAT_ROTATE_DEST, "10 degrees: every update"},
        {20.0f, {false, false, false, true, true}, BOAT_ROTATE_DEST, "20 degrees: after the 0.35 s blend"},
        {-20.0f, {false, false, false, true, true}, BOAT_ROTATE_DEST, "the other way alike"},
        {3.0f, {false}, BOAT_EXECUTE_ACTION, "below 5 degrees: on to the action"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        waypoint("buoy", boatPose(10.7f, 10.5f, c.degrees));
        BoatControl& boatControl = control(true);
        ASSERT_TRUE(boatControl.go2waypoint("buoy", false));
        // Two updates bring the boat to the final turn without swimming, as the buoy is only 0.2
        // away. The blend must be set after this, so that the steps counted below are those of the
        // final turn alone.
        ASSERT_EQ(states(2), (std::vector<int32_t> {BOAT_AIM_REACHED, BOAT_ROTATE_DEST}));
        // The turn animation the rules chose blends in over 0.35 s.
        boatControl.animator().animControl().ruleBlend[AC_KIND_STANCE] = 0.35f;
        std::vector<bool> turned;
        for (size_t i = 0; i < c.turns.size(); ++i) {
            animate();
            // `hasMotion` alone would also hold for a translation; the angular velocity about y
            // shows that it is a turn.
            turned.push_back(boatControl.encoder().hasMotion && boatControl.encoder().angularVelocity.y != 0.0f);
        }
        EXPECT_EQ(turned, c.turns);
        EXPECT_EQ(boatControl.animator().state(), c.endState);
        // At 3 degrees no turn is made, so there is no direction to check.
        if (c.endState == BOAT_ROTATE_DEST) {
            EXPECT_EQ(boatControl.getState("direction"), c.degrees > 0.0f ? "left" : "right");
        }
    }
}

// Two ways out of Execute action: `actionDone`, which ends it whatever name it is given, or an
// update in which the animation runs out. Both lead to the same states and events.
TEST_F(BoatAnimatorTest, AnActionEndsWithActionDoneOrWhenItsAnimationRunsOut)
{
    struct Case {
        const char* actionDone;
        float playTime;
        std::vector<std::string> messages;
        const char* what;
    } const cases[] = {
        {"greeting", 0.0f, {}, "the animation's action event"},
        {"Dance", 0.0f, {"Invalid AC_ACTION map name [dance]"}, "an unknown action is logged and still ends it"},
        {nullptr, 0.05f, {}, "the action's animation ends within the step"},
    };
    // The command names "buoy" and the swim ends at the waypoint "aim_buoy"; the event handler
    // gets the name as "{buoy}".
    waypoint("aim_buoy", boatPose(10.7f, 10.5f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.events.clear();
        BoatControl& boatControl = control(false);
        ASSERT_TRUE(boatControl.go2waypoint("{buoy==greeting}", false));
        handlers(boatControl);
        // A refused `actionDone` must leave the command as it was: the action is still reached and
        // waited for below.
        EXPECT_FALSE(boatControl.actionDone("greeting")) << "not in Execute action yet";
        ASSERT_EQ(states(3), (std::vector<int32_t> {BOAT_AIM_REACHED, BOAT_ROTATE_DEST, BOAT_EXECUTE_ACTION}));
        ASSERT_EQ(states(2), (std::vector<int32_t> {BOAT_EXECUTE_ACTION, BOAT_EXECUTE_ACTION}))
            << "the action waits";
        EXPECT_EQ(boatControl.getState("action"), "greeting");
        // 0.05 s is less than one step of 0.1 s, so in the last case a single update uses up the
        // animation.
        boatControl.animator().animControl().rulePlayTime[AC_KIND_ACTION] = c.playTime;
        // Cleared here so that the comparison below sees only what ending the action logs.
        log->clear();
        if (c.actionDone) {
            EXPECT_TRUE(boatControl.actionDone(c.actionDone));
        } else {
            (void)update();
        }
        EXPECT_EQ(test::loggedTexts(log.get()), c.messages);
        // `actionDone` changes the state itself, with no update between; the next update then
        // gives Done.
        EXPECT_EQ(boatControl.animator().state(), BOAT_SKIP_SWIMMING);
        EXPECT_EQ(states(3), (std::vector<int32_t> {BOAT_DONE}));
        // The action's end is reported through `onBeforeFinish` too, with the waypoint and the
        // action added, and comes between "near" and "moved".
        EXPECT_EQ(host.events, (std::vector<std::string> {"BoatAnimator.onBeforeFinish(near, boat)",
                                   "BoatAnimator.onBeforeFinish(acted, boat, {buoy}, greeting)",
                                   "BoatAnimator.onFinished(moved, boat)"}));
        EXPECT_FALSE(boatControl.releaseRequested());
    }
}

// The command is accepted in both cases, yet the boat stays in Begin swimming, sends no event and
// keeps its controller: without a path it never gets to the motion that a bodiless boat fails at.
TEST_F(BoatAnimatorTest, ABoatWithoutADestinationTakesNoStep)
{
    struct Case {
        bool pathObjects;
        PoseMatrix buoy;
        const char* what;
    } const cases[] = {
        {false, boatPose(10.7f, 10.5f), "the scene makes no path object"},
        {true, boatPose(-30.0f, -30.0f), "no cell under the aim: no path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.events.clear();
        host.makesPathObjects = c.pathObjects;
        waypoint("buoy", c.buoy);
        BoatControl& boatControl = control(false);
        ASSERT_TRUE(boatControl.go2waypoint("buoy", false));
        handlers(boatControl);
        EXPECT_EQ(states(3), (std::vector<int32_t> {BOAT_BEGIN_SWIMMING, BOAT_BEGIN_SWIMMING, BOAT_BEGIN_SWIMMING}));
        EXPECT_TRUE(host.events.empty());
        EXPECT_FALSE(boatControl.releaseRequested());
    }
}

// `isMoving` tells whether there is a target, not whether the boat swims: it stays true after
// `stay` and turns false only when `release` drops the target together with its path object.
TEST_F(BoatAnimatorTest, StayStopsTheSwimAndReleaseTakesThePathObjectAway)
{
    waypoint("buoy", boatPose(11.5f, 10.5f));
    BoatControl& boatControl = control(true);
    ASSERT_TRUE(boatControl.go2waypoint("buoy", false));
    (void)states(2);
    EXPECT_TRUE(boatControl.isMoving());
    ASSERT_EQ(host.paths.size(), 1u);
    EXPECT_TRUE(boatControl.stay());
    EXPECT_EQ(boatControl.animator().state(), BOAT_WAIT_COMMAND);
    EXPECT_EQ(boatControl.getState("movement"), "idle");
    EXPECT_TRUE(boatControl.isMoving()) << "the target stays until another command";
    boatControl.animator().release();
    EXPECT_TRUE(host.paths.empty());
    EXPECT_FALSE(boatControl.isMoving());
    EXPECT_EQ(boatControl.animator().state(), BOAT_DISABLED);
}

TEST_F(BoatAnimatorTest, DeletingASwimmingBoatStopsItFirst)
{
    waypoint("buoy", boatPose(11.5f, 10.5f));
    BoatControl& boatControl = control(true);
    ASSERT_TRUE(boatControl.go2waypoint("buoy", false));
    (void)states(2);
    // This destroys the control, so `boatControl` must not be used from here on; the log and the
    // host belong to the fixture and can still be read.
    controller.reset();
    EXPECT_EQ(test::loggedTexts(log.get()),
        (std::vector<std::string> {"Stop boat [boat] target before destructor call"}));
    EXPECT_TRUE(host.paths.empty());
}

// The two commands fail differently: a trajectory is refused and logged, while a direct waypoint
// is accepted but leaves the target null. Updates then keep answering true without leaving Begin
// swimming.
TEST_F(BoatAnimatorTest, CommandsABoatDoesNotTake)
{
    BoatControl& boatControl = control(false);
    EXPECT_FALSE(boatControl.go2trajectory("route", false));
    EXPECT_EQ(log->lastText(), "Controller NOT support TRAJECTORY target type");
    // A direct waypoint makes no target: the boat waits without one.
    EXPECT_TRUE(boatControl.go2waypoint("buoy", true));
    EXPECT_EQ(boatControl.animator().state(), BOAT_BEGIN_SWIMMING);
    EXPECT_EQ(boatControl.animator().target(), nullptr);
    EXPECT_FALSE(boatControl.isMoving());
    EXPECT_TRUE(update());
    EXPECT_EQ(boatControl.animator().state(), BOAT_BEGIN_SWIMMING);
}

} // namespace
} // namespace kv
