// The boat controller's own operations: its script events and states, the
// player's steering through the walking buttons, the stance, the eye height
// and the speed table.
#include "BoatGame.h"

#include "character/ControllerSlot.h"
#include "model/ModelControllerFactory.h"

#include "support/LoggedTexts.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

using test::boatPose;

// Drives one boat controller at a time through its own calls and checks the state it reports, the
// motion it gathers and the messages it logs. Most tests get the controller from the fixture's
// control(), which replaces the one made before and clears the log, so a reference from an earlier
// call is dead after the next. A body given by control(true) stays on the model for later calls in
// the same test. Swims need their order kept: name the waypoint, order the swim, then step
// update(), which advances the clock by 0.1 first.
class BoatControlTest : public test::BoatGame {};

TEST_F(BoatControlTest, OnlyTheThreeControllerEventsTakeHandlers)
{
    // Event names match whatever their case. A refused name is logged in lower case, so "onMove"
    // comes back as [onmove].
    struct Case {
        const char* event;
        bool taken;
        std::vector<std::string> messages;
    } const cases[] = {
        {"OnMoveDone", true, {}},
        {"onbeforemovedone", true, {}},
        {"ONACTIONDONE", true, {}},
        {"onMove", false, {"Controller not support event with name [onmove]"}},
        {"", false, {"Controller not support event with name []"}},
    };
    BoatControl& boatControl = control(false);
    for (const Case& c : cases) {
        // Emptied for each name, so the comparison sees that call's messages alone.
        log->clear();
        EXPECT_EQ(boatControl.setEvent(c.event, "handler"), c.taken) << c.event;
        EXPECT_EQ(test::loggedTexts(log.get()), c.messages) << c.event;
    }
    EXPECT_EQ(boatControl.handler(BoatControl::EVENT_MOVE_DONE), "handler");
    const std::string longName(200, 'h');
    EXPECT_TRUE(boatControl.setEvent("onmovedone", longName));
    // A handler name is cut to its first 127 characters: of the 200 given, 73 are dropped, and the
    // call still reports success.
    EXPECT_EQ(boatControl.handler(BoatControl::EVENT_MOVE_DONE), longName.substr(0, 127));
    EXPECT_TRUE(boatControl.stay());
    for (int32_t event = 0; event < BoatControl::EVENT_COUNT; ++event)
        EXPECT_EQ(boatControl.handler(event), "") << "stay clears every handler";
}

TEST_F(BoatControlTest, StatesAreNamedByTheirAttributeAndUnknownAttributesAreLogged)
{
    // Attribute names also match in any case, and an unknown one yields an empty value. "speed"
    // logs two messages, the failed map lookup and the list of possible values, while an empty
    // name logs just the list.
    struct Case {
        const char* attribute;
        const char* value;
        std::vector<std::string> messages;
    } const cases[] = {
        {"Stance", "stand", {}},
        {"movement", "idle", {}},
        {"DIRECTION", "none", {}},
        {"action", "none", {}},
        {"look", "middle", {}},
        {"speed", "",
            {"Invalid CONTROLLER_ATTRIBUTES map name [speed]",
                "Unsupported Boat controller state value. Possible values is: [action, stance, movement, direction "
                "and look]"}},
        {"", "",
            {"Unsupported Boat controller state value. Possible values is: [action, stance, movement, direction "
             "and look]"}},
    };
    BoatControl& boatControl = control(false);
    for (const Case& c : cases) {
        log->clear();
        EXPECT_EQ(boatControl.getState(c.attribute), c.value) << c.attribute;
        EXPECT_EQ(test::loggedTexts(log.get()), c.messages) << c.attribute;
    }
}

TEST_F(BoatControlTest, HeldButtonsChooseTheAnimationDirection)
{
    using Press = void (BoatControl::*)(bool);
    // The direction is the animation's, not the button's: holding left gives "right" and holding
    // right gives "left". Opposite buttons cancel to "none", and a side held together with forward
    // leaves "fw".
    struct Case {
        std::vector<Press> held;
        const char* direction;
        const char* movement;
        const char* what;
    } const cases[] = {
        {{&BoatControl::setMoveLeft}, "right", "rotate", "left turns about the stern"},
        {{&BoatControl::setMoveRight}, "left", "rotate", "and right the other way"},
        {{&BoatControl::setMoveLeft, &BoatControl::setMoveRight}, "none", "idle", "both sides cancel"},
        {{&BoatControl::setMoveForward, &BoatControl::setMoveLeft}, "fw", "walk", "forward decides over a side"},
        {{&BoatControl::setMoveBack}, "bk", "walk", "back"},
        {{&BoatControl::setMoveForward, &BoatControl::setMoveBack}, "none", "idle", "forward and back cancel"},
    };
    for (const Case& c : cases) {
        // A new controller for each row, so no button or automatic move carries over from the row
        // before.
        BoatControl& boatControl = control(false);
        for (const Press press : c.held)
            (boatControl.*press)(true);
        // Read with no update in between: the buttons alone settle direction and movement.
        EXPECT_EQ(boatControl.getState("direction"), c.direction) << c.what;
        EXPECT_EQ(boatControl.getState("movement"), c.movement) << c.what;
        for (const Press press : c.held)
            (boatControl.*press)(false);
        EXPECT_EQ(boatControl.getState("direction"), "none") << c.what << ": released";
    }
}

TEST_F(BoatControlTest, AutoMoveKeepsGoingUntilForwardOrBackTakesOver)
{
    BoatControl& boatControl = control(false);
    // From rest, false switches the automatic move on; true, at the end of the test, cancels one
    // that is running.
    boatControl.toggleAutoMove(false);
    EXPECT_EQ(boatControl.getState("direction"), "fw");
    boatControl.setMoveBack(true);
    EXPECT_EQ(boatControl.getState("direction"), "bk") << "back ends the automatic move";
    boatControl.setMoveBack(false);
    // "none" rather than "fw" shows that pressing back ended the automatic move and did not just
    // cover it while held.
    EXPECT_EQ(boatControl.getState("direction"), "none");
    boatControl.toggleAutoMove(false);
    boatControl.toggleAutoMove(true);
    EXPECT_EQ(boatControl.getState("direction"), "none") << "cancelled";
}

TEST_F(BoatControlTest, RunIsTheRunInputAgainstAlwaysRun)
{
    BoatControl& boatControl = control(false);
    EXPECT_FALSE(boatControl.isRun());
    boatControl.setRun(true);
    EXPECT_TRUE(boatControl.isRun());
    // This flips the always-run setting and leaves the run input held. The two work as an
    // exclusive or: either one alone runs, both together or neither walks.
    boatControl.flipRun();
    EXPECT_FALSE(boatControl.isRun()) << "running while always run is on walks";
    boatControl.setRun(false);
    EXPECT_TRUE(boatControl.isRun()) << "always run alone";
}

TEST_F(BoatControlTest, TheStanceFollowsCrouchAndItemButASwimStandsUp)
{
    BoatControl& boatControl = control(true);
    boatControl.setCrouch(true);
    EXPECT_EQ(boatControl.getState("stance"), "crouch");
    // The item wins over crouch while both are set. Crouch is remembered underneath, so taking the
    // item away brings it back without another call.
    boatControl.setItem(true);
    EXPECT_EQ(boatControl.getState("stance"), "stand_item");
    boatControl.flipItem();
    EXPECT_EQ(boatControl.getState("stance"), "crouch");
    EXPECT_TRUE(boatControl.isCrouch());

    waypoint("buoy", boatPose(13.5f, 10.5f));
    ASSERT_TRUE(boatControl.go2waypoint("buoy", false));
    boatControl.flipCrouch();
    // Crouch is asked for again after the swim is ordered, so the update has a crouch to override.
    // The stance then reads "stand" while isCrouch() still answers true.
    boatControl.setCrouch(true);
    ASSERT_TRUE(update());
    EXPECT_EQ(boatControl.getState("stance"), "stand") << "every update with a target stands";
    EXPECT_TRUE(boatControl.isCrouch()) << "the input keeps it";
}

TEST_F(BoatControlTest, TheEyesAreAtMostOfTheModelsHeightAskedOnce)
{
    boat.setBounds({0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 1.0f});
    BoatControl& boatControl = control(false);
    EXPECT_FLOAT_EQ(boatControl.eyeHeight(false), 2.0f * 0.93f);
    // A taller model tells a kept height from a fresh one: the kept answer stays 2 * 0.93 = 1.86,
    // and passing true measures again and gives 3 * 0.93 = 2.79.
    boat.setBounds({0.0f, 0.0f, 0.0f}, {1.0f, 3.0f, 1.0f});
    EXPECT_FLOAT_EQ(boatControl.eyeHeight(false), 2.0f * 0.93f) << "kept";
    EXPECT_FLOAT_EQ(boatControl.eyeHeight(true), 3.0f * 0.93f) << "asked again";

    // The boat stands unturned at (10.5, 0, 10.5), so a camera one unit up ends at (10.5, 1,
    // 10.5), its height kept above the boat.
    PoseMatrix camera = PoseMatrix::translation({0.0f, 1.0f, 0.0f});
    boatControl.cameraPose(camera);
    EXPECT_EQ(camera.origin, (Vector3 {10.5f, 1.0f, 10.5f}));
}

TEST_F(BoatControlTest, WhileSwimmingTheEyesLookOneUnitAheadAlongThePath)
{
    // Near its end the path looks the way the buoy faces.
    struct Case {
        float buoyDegrees;
        // Expected offset of the eye from the boat. At 45 degrees it is the look itself, (cos 45,
        // 0, sin 45). At 135 degrees the look would be (-0.707, 0, 0.707), which points against
        // the boat's +x facing, so the facing is used instead.
        Vector3 ahead;
        const char* what;
    } const cases[] = {
        {45.0f, {0.70710677f, 0.0f, 0.70710677f}, "the path's look"},
        {135.0f, {1.0f, 0.0f, 0.0f}, "a look backward: the boat's own facing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoatControl& boatControl = control(true);
        PoseMatrix eye;
        EXPECT_FALSE(boatControl.eyeGet(eye)) << "idle";
        waypoint("buoy", boatPose(20.5f, 10.5f, c.buoyDegrees));
        ASSERT_TRUE(boatControl.go2waypoint("buoy", false));
        // The first update turns toward the buoy and the next two swim, so there is a path to look
        // along when the eye is asked for.
        ASSERT_EQ(states(3), (std::vector<int32_t> {BOAT_ROTATE_TO_AIM, BOAT_SWIM, BOAT_SWIM}));
        ASSERT_TRUE(boatControl.eyeGet(eye));
        // The updates do not move the model, so the eye is still measured from the start at (10.5,
        // 0, 10.5).
        EXPECT_TRUE(test::near(eye.origin, Vector3 {10.5f, 0.0f, 10.5f} + c.ahead, 1e-4f));
        EXPECT_TRUE(test::near(eye.rotation.row[0], {1.0f, 0.0f, 0.0f})) << "the boat's own axes";
        EXPECT_TRUE(boatControl.stay());
        EXPECT_FALSE(boatControl.eyeGet(eye)) << "stopped";
    }
}

TEST_F(BoatControlTest, ThePlayersBoatMovesEveryUpdateSoWithoutABodyItLosesTheController)
{
    // The host now reports the boat as steered by the player, so an update gathers motion with no
    // target set and no button held.
    host.direct = true;
    BoatControl& bodiless = control(false);
    // The host's heading is still +x, the boat's own facing. Even with no turn to make, the update
    // wants a body, and without one the controller asks to be released.
    EXPECT_FALSE(update());
    EXPECT_EQ(test::loggedTexts(log.get()),
        (std::vector<std::string> {" Try to walk model [boat] without physics: Movement encoder failed"}));
    (void)bodiless;

    // With a body the boat turns to the camera's heading.
    host.heading = {0.0f, 0.0f, 1.0f};
    BoatControl& carried = control(true);
    EXPECT_TRUE(update());
    Matrix3 axes;
    carried.getOrientation(axes);
    // One update is enough for the whole quarter turn from +x to +z. It is read from the
    // controller's orientation, not from the model.
    EXPECT_NEAR(axes.row[0].z, 1.0f, 1e-4f);
    EXPECT_TRUE(test::loggedTexts(log.get()).empty());
}

TEST_F(BoatControlTest, RootMotionIsTakenInTheWorldScaledByTheModel)
{
    // Turned by 90 degrees, the boat's first axis points along +z. A step of (1, 0, 0) in the
    // model's own axes, doubled by the scale, must therefore come out as (0, 0, 2).
    boat.setWorldPose(boatPose(10.5f, 10.5f, 90.0f));
    boat.setScale({2.0f, 2.0f, 2.0f});
    BoatControl& boatControl = control(true);
    boatControl.applyRootMotion({1.0f, 0.0f, 0.0f}, identityQuaternion());
    EXPECT_TRUE(boatControl.encoder().hasMotion);
    EXPECT_NEAR(boatControl.encoder().translation.x, 0.0f, 1e-5f);
    EXPECT_NEAR(boatControl.encoder().translation.z, 2.0f, 1e-5f);
}

// Placing the model tells its boat where it stood before as well as where it
// stands now: a camera kept about the boat is carried from the one to the
// other (the boat asks the game to carry it, which does so for the main
// character only).
TEST_F(BoatControlTest, APlacedBoatIsToldWhereItStoodBeforeTheMove)
{
    // The teleport reaches the controller through the model, so it has to be installed by
    // add_control and not by the fixture's control(). The maker captures this fixture, so the
    // previous one is kept here and put back at the end.
    ModelControllerMaker previous = setModelControllerMaker(
        [this](ModelControllerType type, Model& owner) -> std::unique_ptr<ModelControllerSlot> {
            if (type != ModelControllerType::Boat)
                return nullptr;
            return std::make_unique<ControllerSlot>(std::make_unique<BoatControl>(owner, &host, now), now);
        });
    ASSERT_TRUE(boat.add_control("boat"));
    // Borrowed from the model, which holds the controller for as long as the control stays added.
    auto* held = dynamic_cast<BoatControl*>(boat.controller);
    ASSERT_NE(held, nullptr);
    struct Case {
        const char* what;
        PoseMatrix to;
    } const cases[] = {
        {"moved", boatPose(14.5f, 10.5f)},
        {"turned in place", boatPose(14.5f, 10.5f, 90.0f)},
        {"moved and turned", boatPose(3.0f, 20.0f, -45.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the teleport, since the model holds just the new pose afterwards. Each row
        // starts where the last one ended: the second keeps the origin (14.5, 10.5) and changes
        // the rotation alone.
        const PoseMatrix from = boat.ownPose();
        host.carried.clear();
        ASSERT_TRUE(boat.teleport(c.to, now));
        // One carry for each placement, also when the boat only turns in place.
        ASSERT_EQ(host.carried.size(), 1u);
        EXPECT_TRUE(test::near(host.carried[0].first.origin, from.origin));
        EXPECT_TRUE(test::near(host.carried[0].first.rotation, from.rotation));
        EXPECT_TRUE(test::near(host.carried[0].second.origin, c.to.origin));
        EXPECT_TRUE(test::near(host.carried[0].second.rotation, c.to.rotation));
        Matrix3 axes;
        held->getOrientation(axes);
        EXPECT_TRUE(test::near(axes, c.to.rotation, 1e-4f)) << "the heading follows the placement";
    }
    ASSERT_TRUE(boat.add_control("none"));
    (void)setModelControllerMaker(std::move(previous));
}

TEST_F(BoatControlTest, TheSpeedTableIsABoats)
{
    BoatControl& boatControl = control(false);
    EXPECT_EQ(boatControl.speed(BoatControl::SWIM_SPEED_CELL), 2.0f);
    EXPECT_EQ(boatControl.speed(BoatControl::TURN_RATE_CELL), 2.0f);
    // A cell that a boat does not use reads as zero.
    EXPECT_EQ(boatControl.speed(1), 0.0f);
    EXPECT_TRUE(boatControl.setCharacterSpeed(0, 3.5f));
    EXPECT_EQ(log->lastText(), "Set boat [boat] speed [0] to [3.500000]");
    // An index outside the table is refused and logged, and the speed set just before stays at
    // 3.5.
    EXPECT_FALSE(boatControl.setCharacterSpeed(9, 1.0f));
    EXPECT_EQ(log->lastText(), "Invalid controller speed target type 9");
    EXPECT_EQ(boatControl.speed(0), 3.5f);
}

} // namespace
} // namespace kv
