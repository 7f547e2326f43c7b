// The pointer camera: its start, the time steps and smoothing weights, the
// movement keys and their speeds, and the Editor mode's level movement.
#include "input/CameraModeRouting.h"
#include "input/InputCameraControl.h"
#include "RecordingInputHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv {
namespace {

struct CameraControl : ::testing::Test {
    test::RecordingInputHost host;
    InputCameraControl control;

    CameraControl()
    {
        control.setHost(&host);
        control.placeAtStart(3.0f);
        control.update(0.0);
        control.update(10.0);
    }
    Vector3 origin() const { return control.output().origin; }
};

TEST_F(CameraControl, TheStartPoseLooksDownTheZAxisFromThreeUnitsBack)
{
    EXPECT_NEAR(origin().z, -3.0f, 1e-6f);
    EXPECT_NEAR(control.output().rotation.row[2].z, -1.0f, 1e-6f);
    EXPECT_NE(control.flags() & InputCameraControl::TRACKING, 0u);
    EXPECT_NE(control.flags() & InputCameraControl::PLACED, 0u);
}

// Without recent input the weights are 1: a key held for a frame moves the
// target, and the next frame's output jumps there. A gap over 0.5 s steps 0.1 s.
TEST_F(CameraControl, KeysMoveByTheStepTimesTheSpeedAndLongGapsStepAFixedTenth)
{
    struct Case {
        uint32_t keys;
        uint32_t speedFlags;
        double gap;
        float along;
    };
    const Case cases[] = {
        {InputCameraControl::MOVE_BACKWARD, 0, 0.05, 0.05f * 8.0f},
        {InputCameraControl::MOVE_BACKWARD, InputCameraControl::FAST, 0.05, 0.05f * 40.0f},
        {InputCameraControl::MOVE_BACKWARD, InputCameraControl::SLOW, 0.05, 0.05f * 0.05f},
        {InputCameraControl::MOVE_BACKWARD, 0, 2.0, 0.1f * 8.0f},
    };
    double now = 10.0;
    for (const Case& c : cases) {
        control.setSpeedFlags(c.speedFlags);
        // Input long ago: weights 1.
        control.setMoveKey(c.keys, true, test::timeAt(now - 5.0));
        const Vector3 before = origin();
        now += c.gap;
        control.update(now);
        control.setMoveKey(c.keys, false, test::timeAt(now - 5.0));
        now += 0.05;
        control.update(now);
        // R = -dt × speed × (-1) along the view axis, which is -z here.
        EXPECT_NEAR(before.z - origin().z, c.along, 1e-4f) << c.keys << " " << c.speedFlags << " " << c.gap;
    }
}

TEST_F(CameraControl, BothViewKeysMoveAtAFifthTowardsTheFirstPressed)
{
    const CurrentTime old = test::timeAt(0.0);
    control.setMoveKey(InputCameraControl::MOVE_FORWARD, true, old);
    control.setMoveKey(InputCameraControl::MOVE_BACKWARD, true, old);
    EXPECT_NE(control.flags() & InputCameraControl::BOTH_VIEW_KEYS, 0u);
    const Vector3 before = origin();
    control.update(10.1);
    control.update(10.2);
    // Forward (+1) with 0x2000, scaled by 0.2: R = -dt × 8 × 0.2 along the view axis (z = -1).
    EXPECT_NEAR(origin().z - before.z, 0.1f * 8.0f * 0.2f, 1e-4f);
}

TEST_F(CameraControl, InTheEditorModeKeysNeverChangeTheHeight)
{
    control.rotate(0.0f, -60.0f, test::timeAt(0.0)); // pitch the view up
    control.update(10.1);
    control.update(10.2);
    ASSERT_GT(std::abs(control.output().rotation.row[2].y), 0.1f);
    const CurrentTime old = test::timeAt(0.0);
    for (const int32_t mode : {0, INPUT_CAMERA_EDITOR}) {
        host.mode = mode;
        control.setMoveKey(InputCameraControl::MOVE_BACKWARD, true, old);
        const float before = origin().y;
        control.update(10.3 + mode);
        control.update(10.4 + mode);
        control.setMoveKey(InputCameraControl::MOVE_BACKWARD, false, old);
        control.update(10.5 + mode);
        if (mode == INPUT_CAMERA_EDITOR)
            EXPECT_NEAR(origin().y, before, 1e-6f);
        else
            EXPECT_GT(std::abs(origin().y - before), 1e-3f);
    }
}

// Recent input smooths: the output moves only part of the way per frame.
TEST_F(CameraControl, RecentInputIsSmoothed)
{
    control.rotate(100.0f, 0.0f, test::timeAt(10.0));
    control.update(10.05);
    const float partial = control.output().rotation.row[2].x;
    control.update(15.0);
    control.update(15.1);
    const float settled = control.output().rotation.row[2].x;
    EXPECT_GT(std::abs(settled), std::abs(partial) + 1e-3f);
}

} // namespace
} // namespace kv
