// The camera mode routes the frame's pointer movement: what each input class
// enables, which camera or rig each route turns (vertical movement negated),
// when the main controller gets the movement, and the camera resets.
#include "core/log/Logger.h"
#include "input/CameraModeRouting.h"
#include "input/InputCore.h"
#include "platform/input/FakeInputSystem.h"
#include "RecordingInputHost.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using namespace platform;

struct Routing : ::testing::Test {
    ScopedLogger log;
    FakeInputSystem system;
    FakeInputDevice& mouse = system.addDevice(INPUT_DEVICE_MOUSE, "Mouse");
    test::RecordingInputHost host;
    InputCore input{system.opener()};

    Routing()
    {
        input.setHost(&host);
        EXPECT_TRUE(input.Initialize());
        host.scene = true;
        host.hasController = true;
    }
    void enter(int32_t mode)
    {
        host.mode = mode;
        input.applyCameraMode();
    }
    // One frame with a mouse movement of (dx, dy) and a wheel turn.
    void move(int32_t dx, int32_t dy, int32_t wheel)
    {
        mouse.push(0x00, static_cast<uint32_t>(dx));
        mouse.push(0x04, static_cast<uint32_t>(dy));
        mouse.push(0x08, static_cast<uint32_t>(wheel));
        host.clock = test::timeAt(host.clock.real.time + 0.02);
        input.update(host.clock);
    }
};

TEST_F(Routing, EachModeEnablesMovementOrTheCursorByItsClass)
{
    struct Case {
        int32_t mode;
        bool movement;
        bool cursor;
        int32_t route;
    };
    const Case cases[] = {
        {0, true, false, 2},  {1, true, false, 4},   {2, true, false, 4},   {3, false, true, 4},
        {4, true, false, 6},  {5, false, false, 0},  {6, false, true, 1},   {7, false, true, 1},
        {8, true, false, 2},  {9, false, true, 7},   {10, false, true, 8},  {11, true, false, 9},
        {12, false, true, 5},
    };
    for (const Case& c : cases) {
        enter(c.mode);
        EXPECT_EQ(input.virtualDevices().motion().enabled, c.movement) << c.mode;
        EXPECT_EQ(input.virtualDevices().cursor().enabled, c.cursor) << c.mode;
        EXPECT_EQ(system.relativeMouse, c.movement && !c.cursor) << c.mode;
        EXPECT_EQ(pointerRouteByCameraMode(c.mode), c.route) << c.mode;
    }
    EXPECT_EQ(host.controller.resets, 13) << "each application resets the main controller";
}

// Only the classes 0 and 4 pass the movement on to the main controller; every
// route passes the vertical movement negated and the deltas start again at 0.
TEST_F(Routing, TheControllerGetsTheMovementOnlyWhereTheClassAllowsIt)
{
    struct Case {
        int32_t mode;
        size_t moves;
    };
    const Case cases[] = {{1, 1}, {2, 0}, {4, 0}, {11, 1}, {0, 0}, {8, 0}};
    for (const Case& c : cases) {
        host.controller.moves.clear();
        enter(c.mode);
        move(8, 4, 120);
        ASSERT_EQ(host.controller.moves.size(), c.moves) << c.mode;
        if (c.moves != 0) {
            EXPECT_FLOAT_EQ(host.controller.moves[0][0], 8 * 0.25f);
            EXPECT_FLOAT_EQ(host.controller.moves[0][1], -4 * 0.25f);
            EXPECT_FLOAT_EQ(host.controller.moves[0][2], 120 * 0.25f);
        }
        const PointerMotion& motion = input.virtualDevices().motion();
        EXPECT_EQ(motion.dx + motion.dy + motion.wheel, 0.0f) << c.mode;
    }
}

TEST_F(Routing, ThePlayerModeMovesOnlyAPositionController)
{
    enter(12);
    input.virtualDevices().motion().enabled = true; // class 3 gathers none; force some
    host.controller.type = InputModelController::TYPE_POSITION;
    move(8, 4, 0);
    EXPECT_TRUE(host.controller.moves.empty()) << "class 3 does not allow the controller";
    EXPECT_EQ(inputClassByCameraMode(12), 3);
    EXPECT_FALSE(inputClassAllowsController(3));
}

TEST_F(Routing, WithoutASceneEachFrameThatAllowsTheControllerAsksForIt)
{
    host.scene = false;
    enter(1);
    move(1, 1, 0);
    move(1, 1, 0);
    EXPECT_EQ(host.count("no scene"), 2);
}

// Vertical pointer movement turns the pointer camera's pitch the other way:
// moving the mouse down (positive y) pitches the camera down.
TEST_F(Routing, ThePointerCameraTurnsAndStopsAtItsPitchLimit)
{
    host.camera = true;
    host.cameraPoseValue = PoseMatrix::identity();
    enter(0);
    input.cameraControl().update(0.0);
    move(0, 40, 0);
    input.cameraControl().update(host.clock.real.time);
    const double pitch = input.cameraControl().workingPitch();
    EXPECT_NEAR(pitch, 0.01 * 40 * 0.25, 1e-6);
    for (int i = 0; i < 200; ++i) {
        move(0, 1000, 0);
        input.cameraControl().update(host.clock.real.time);
    }
    EXPECT_NEAR(input.cameraControl().workingPitch(), InputCameraControl::PITCH_LIMIT, 1e-9);
}

TEST_F(Routing, ResettingTheCamerasAlignsTheRigsToTheSceneCameraUnlessAGameIsLoading)
{
    host.camera = true;
    host.cameraPoseValue.rotation = PoseMatrix::fromAxisAngle(0.5f, {0.0f, 1.0f, 0.0f});
    host.controller.eye = 1.5f;
    input.resetCameras(test::timeAt(1.0));
    PoseMatrix pose;
    input.characterRig().computePose(pose, test::timeAt(1.0));
    EXPECT_NEAR(pose.rotation.row[0].x, std::cos(0.5f), 1e-4);
    EXPECT_FLOAT_EQ(input.characterRig().eyeHeight, 1.5f);

    host.loadingGame = true;
    host.cameraPoseValue.rotation = Matrix3::identity();
    input.resetCameras(test::timeAt(2.0));
    input.characterRig().computePose(pose, test::timeAt(2.0));
    EXPECT_NEAR(pose.rotation.row[0].x, std::cos(0.5f), 1e-4) << "not aligned while a game loads";
}

} // namespace
} // namespace kv
