// The position controller: the buttons push the model off its base pose
// within the limits and the smoothed offset carries it there; what it does
// not support answers as every controller does; its record.
#include "character/FakeControllerHost.h"
#include "character/PositionController.h"
#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/math/Matrix3.h"
#include "core/stream/FieldWriter.h"
#include "core/stream/MemoryStream.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <string>

namespace kv {
namespace {

// Steps a position controller through simulated frames and compares the raw offset the buttons
// drive with the place where the model ends up. SetUp builds the model at a turned base pose and
// the controller on top of it; a test then sets the buttons with hold, advances time with run and
// reads the result through rawOffset and placedOffset. The clock carries on from one run to the
// next, so frames keep moving forward within a test. The record tests write the state and read it
// into controllers over other models, whose different poses show what came from the bytes.
class PositionControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The base pose turned a quarter about the up axis, so the offset's
        // axes are the base pose's, not the world's.
        base.rotation = PoseMatrix::fromAxisAngle(std::numbers::pi_v<float> / 2.0f, {0.0f, 1.0f, 0.0f});
        base.origin = {10.0f, 1.0f, -4.0f};
        model = std::make_unique<Model>("telescope", base);
        controller = std::make_unique<PositionController>(*model, &host, frameAt(0.0));
    }

    // A frame of 1/30 s; the clock starts at 1 s (0 marks an unset time).
    CurrentTime frameAt(double seconds) const
    {
        CurrentTime time;
        time.game.time = 1.0 + seconds;
        time.game.delta = 1.0 / 30.0;
        return time;
    }
    // Runs the controller for a while at 30 frames a second.
    void run(double seconds)
    {
        // Rounding protects against a product that falls just under a whole number: 0.1 s must be
        // 3 frames, and truncating 2.999 would run only 2.
        const int32_t frames = static_cast<int32_t>(std::lround(seconds * 30.0));
        for (int32_t i = 0; i < frames; ++i) {
            clock += 1.0 / 30.0;
            EXPECT_TRUE(controller->update(frameAt(clock)));
        }
    }
    // Where the model stands, in the base pose's axes, relative to `from`.
    Vector3 placedOffset(const PoseMatrix& from) const
    {
        // The rows of a rotation are unit axes at right angles, so the three dot products undo the
        // turn. With the quarter turn of SetUp, an offset of 3 along row[0] lies along the world's
        // z axis, yet comes out here as x = 3.
        const Vector3 d = model->ownPose().origin - from.origin;
        return {dot(d, from.rotation.row[0]), dot(d, from.rotation.row[1]), dot(d, from.rotation.row[2])};
    }
    // Sets all four buttons at once, so a false lets go of a button that an earlier call held
    // down. They stay as set across runs until the next call or a reset.
    void hold(bool forward, bool back, bool left, bool right)
    {
        controller->setMoveForward(forward);
        controller->setMoveBack(back);
        controller->setMoveLeft(left);
        controller->setMoveRight(right);
    }

    ScopedLogger log;
    // The controller is given a pointer to this host, which is declared before it and so outlives
    // it when the fixture is destroyed.
    test::FakeControllerHost host;
    PoseMatrix base;
    std::unique_ptr<Model> model;
    std::unique_ptr<PositionController> controller;
    // Seconds added up by run. SetUp does not set it back, which matters to a test that calls
    // SetUp again.
    double clock = 0.0;
};

TEST_F(PositionControllerTest, HoldingRightTenSecondsSettlesTheModelThreeUnitsAlongTheFirstAxis)
{
    EXPECT_EQ(controller->getType(), 3);
    hold(false, false, false, true);
    run(1.0);
    EXPECT_NEAR(controller->rawOffset().x, 0.75f, 1e-4f) << "0.75 units a second";
    // At 0.75 a second the default limit of 3 is reached after 4 s, so the last 6 s push against
    // the clamp; without it the offset would be 7.5.
    run(9.0);
    EXPECT_FLOAT_EQ(controller->rawOffset().x, 3.0f) << "held at the limit";
    EXPECT_EQ(controller->rawOffset().y, 0.0f);
    hold(false, false, false, false);
    // The smoothed offset closes in on the raw one gradually, hence the extra 5 s and a wider
    // tolerance on x than on the two axes that were not pushed.
    run(5.0);
    EXPECT_FLOAT_EQ(controller->rawOffset().x, 3.0f) << "released buttons keep the offset";
    const Vector3 placed = placedOffset(base);
    EXPECT_NEAR(placed.x, 3.0f, 0.01f);
    EXPECT_NEAR(placed.y, 0.0f, 1e-4f);
    EXPECT_NEAR(placed.z, 0.0f, 1e-4f);
    EXPECT_NEAR(model->ownPose().rotation.row[0].z, base.rotation.row[0].z, 1e-6f) << "axes unchanged";
}

TEST_F(PositionControllerTest, BackBeatsForwardAndRightBeatsLeft)
{
    // One second gives 0.75 on a pushed axis, well below the limit of 3, so the sign tells which
    // button won. Opposite buttons do not cancel out: left with right gives +0.75, not 0.
    const struct {
        bool forward, back, left, right;
        float x, y;
    } cases[] = {
        {true, false, false, false, 0.0f, 0.75f},
        {false, true, false, false, 0.0f, -0.75f},
        {true, true, false, false, 0.0f, -0.75f},
        {false, false, true, false, -0.75f, 0.0f},
        {false, false, true, true, 0.75f, 0.0f},
        {true, false, true, false, -0.75f, 0.75f},
        {false, false, false, false, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        // A new model and controller for each case, so no offset or button carries over. As the
        // clock runs on, the first frame of a later case comes seconds after its controller was
        // made; the expected 0.75 holds only if that gap does not count as time pushed.
        SetUp();
        hold(c.forward, c.back, c.left, c.right);
        run(1.0);
        // The flags print as digits in the order forward, back, left, right, so a failure marked
        // 0011 is the case of left with right.
        EXPECT_NEAR(controller->rawOffset().x, c.x, 1e-4f) << c.forward << c.back << c.left << c.right;
        EXPECT_NEAR(controller->rawOffset().y, c.y, 1e-4f) << c.forward << c.back << c.left << c.right;
        EXPECT_EQ(controller->rawOffset().z, 0.0f);
        // Reset lets go of every button.
        controller->reset();
        // Read after the reset, so the check does not depend on what the reset does to the offset
        // itself, only on nothing pushing it afterwards.
        const Vector3 before = controller->rawOffset();
        run(1.0);
        EXPECT_EQ(controller->rawOffset().x, before.x);
        EXPECT_EQ(controller->rawOffset().y, before.y);
    }
}

TEST_F(PositionControllerTest, LimitsOfZeroGlideTheModelHomeAndWiderLimitsNeverMoveTheThirdAxis)
{
    // Both buttons stay down for the rest of the test, so the limits alone decide where the offset
    // goes.
    hold(true, false, false, true);
    run(2.0);
    ASSERT_GT(placedOffset(base).x, 0.5f);
    controller->setLimits({0.0f, 0.0f, 0.0f});
    // The raw offset, about 1.5 by now, is clamped to the new limit within these three frames, but
    // they are too few for the smoothed one to follow it all the way.
    run(0.1);
    EXPECT_EQ(controller->rawOffset().x, 0.0f);
    EXPECT_GT(placedOffset(base).x, 0.3f) << "gliding, not jumping";
    run(5.0);
    EXPECT_NEAR(placedOffset(base).x, 0.0f, 0.01f);
    EXPECT_NEAR(placedOffset(base).y, 0.0f, 0.01f);

    // With room again, the held buttons drive both axes outwards: 10 s would give 7.5, so they
    // stop at 5. The third axis gets the same room, but no button feeds it.
    controller->setLimits({5.0f, 5.0f, 5.0f});
    run(10.0);
    EXPECT_FLOAT_EQ(controller->rawOffset().x, 5.0f);
    EXPECT_FLOAT_EQ(controller->rawOffset().y, 5.0f);
    EXPECT_EQ(controller->rawOffset().z, 0.0f);
}

TEST_F(PositionControllerTest, ANewBasePoseKeepsTheOffset)
{
    hold(false, false, false, true);
    run(10.0);
    PoseMatrix moved = PoseMatrix::translation({-3.0f, 0.0f, 2.0f});
    controller->setPose(moved, controller->basePose(), frameAt(clock));
    EXPECT_EQ(controller->basePose().origin.x, -3.0f);
    // Three frames are too few to glide from 0 to 3, so a model found 3 units from the new base
    // shows that the smoothed offset was kept and not started afresh.
    run(0.1);
    EXPECT_NEAR(placedOffset(moved).x, 3.0f, 0.05f);
    EXPECT_NEAR(placedOffset(moved).z, 0.0f, 1e-4f);
    Matrix3 axes;
    controller->getOrientation(axes);
    // The new base pose is not turned, so its first axis is the world's x. The old one's quarter
    // turn would give about 0 here.
    EXPECT_EQ(axes.row[0].x, 1.0f);
}

TEST_F(PositionControllerTest, WhatItDoesNotSupportIsRefusedAsByEveryController)
{
    // The lambdas capture nothing and so convert to plain function pointers, which lets calls with
    // different arguments share one table. Each returns true for support; getState returns text,
    // so an empty string is counted as the refusal.
    const struct {
        const char* what;
        bool (*call)(PositionController&);
        const char* logged;
    } refusals[] = {
        {"go2waypoint", [](PositionController& c) { return c.go2waypoint("desk", false); },
            "Controller NOT support WAYPOINT target type"},
        {"stay", [](PositionController& c) { return c.stay(); }, "Controller NOT support NONE target type"},
        {"follow2model", [](PositionController& c) { return c.follow2model("keeper", 1.0f, 2.0f); },
            "Controller NOT support FOLLOW target type"},
        {"go2trajectory", [](PositionController& c) { return c.go2trajectory("quay", false); },
            "Controller NOT support TRAJECTORY target type"},
        {"setEvent", [](PositionController& c) { return c.setEvent("OnMoveDone", "done"); },
            "Controller not support optional EVENTS"},
        {"run", [](PositionController& c) { return c.run(1); }, "Controller NOT support RUN"},
        {"eyeGet",
            [](PositionController& c) {
                PoseMatrix eyes;
                return c.eyeGet(eyes);
            },
            "Controller NOT support EyeGET method()"},
        {"getState", [](PositionController& c) { return !c.getState("stance").empty(); },
            "Controller NOT support getCUrrentState()"},
        {"setCharacterSpeed", [](PositionController& c) { return c.setCharacterSpeed(0, 2.0f); },
            "Invalid controller type"},
    };
    for (const auto& r : refusals) {
        // A logger for each case, so that the count of 1 covers this call alone.
        ScopedLogger caseLog;
        EXPECT_FALSE(r.call(*controller)) << r.what;
        EXPECT_EQ(caseLog->lastText(), r.logged) << r.what;
        EXPECT_EQ(caseLog->recordCount(), 1) << r.what;
    }
    // Takes the log for the remaining calls, which are accepted or ignored without a message, as
    // the zero count at the end checks.
    ScopedLogger quiet;
    EXPECT_TRUE(controller->actionDone("open"));
    EXPECT_TRUE(controller->push());
    EXPECT_TRUE(controller->pop());
    EXPECT_FALSE(controller->isMoving());
    EXPECT_FALSE(controller->isCrouch());
    EXPECT_FALSE(controller->isRun());
    EXPECT_EQ(controller->eyeHeight(true), 0.0f);
    // Starts from the base pose, whose y of 1, z of -4 and near-zero row[0].x all differ from the
    // values expected below, so a call that left the pose alone would fail.
    PoseMatrix camera = base;
    controller->cameraPose(camera);
    EXPECT_EQ(camera.origin.y, -1.0f);
    EXPECT_EQ(camera.origin.z, 6.0f);
    EXPECT_EQ(camera.rotation.row[0].x, 1.0f);
    controller->flipCrouch();
    controller->jump();
    controller->toggleAutoMove(false);
    EXPECT_EQ(quiet->recordCount(), 0);
    // The count runs over the whole test, so the other eight refusals and the quiet calls must not
    // have added to it.
    EXPECT_EQ(host.callSites, 1) << "the refused speed names its script call site";
}

TEST_F(PositionControllerTest, TheRecordRestoresPoseLimitsAndOffsetButNoHeldButton)
{
    hold(false, false, false, true);
    controller->setLimits({1.0f, 0.5f, 0.0f});
    // Two seconds would carry x to 1.5, so the saved raw offset is the limit of 1 itself.
    run(2.0);
    MemoryStream out;
    ASSERT_EQ(controller->write(out), PositionController::RECORD_BYTES);
    // Pins the size as a plain number: the comparison above would still pass if the writer and the
    // constant changed together, although records already saved would no longer fit.
    EXPECT_EQ(PositionController::RECORD_BYTES, 188);
    const std::string bytes = test::contentsOf(out);

    // The reader starts at the identity pose, so an origin of 10 can only come from the record.
    Model other("other", PoseMatrix::identity());
    PositionController read(other, &host, frameAt(0.0));
    // Pressed before the read. The saved y limit of 0.5 leaves the offset room to grow, so a press
    // that survived the read would show in the next update.
    read.setMoveForward(true);
    MemoryStream in = test::memoryStreamOf(bytes);
    ASSERT_EQ(read.read(in), PositionController::RECORD_BYTES);
    EXPECT_EQ(read.basePose().origin.x, 10.0f);
    EXPECT_EQ(read.limits().y, 0.5f);
    EXPECT_FLOAT_EQ(read.rawOffset().x, 1.0f);
    const Vector3 before = read.rawOffset();
    CurrentTime later = frameAt(3.0);
    EXPECT_TRUE(read.update(later));
    EXPECT_EQ(read.rawOffset().y, before.y) << "the forward button was let go by reading";

    // The cuts go from an empty stream to a record one byte short. Even the last, where nearly all
    // of it can be read, must leave the pose and the default limit of 3 as they were, not the
    // saved 1.
    for (size_t cut : {size_t {0}, size_t {47}, size_t {60}, bytes.size() - 1}) {
        ScopedLogger caseLog;
        Model fresh("fresh", PoseMatrix::identity());
        PositionController kept(fresh, &host, frameAt(0.0));
        MemoryStream damaged = test::memoryStreamOf(bytes.substr(0, cut));
        EXPECT_LT(kept.read(damaged), 0) << cut;
        EXPECT_EQ(kept.basePose().origin.x, 0.0f) << cut;
        EXPECT_EQ(kept.limits().x, 3.0f) << cut;
    }
}

// How many bytes the controller's writer spends on a value of its record.
template <typename T>
size_t positionFieldBytes(const T& value)
{
    // The value goes to a scratch stream and the writer's result is taken as its size, so the
    // offsets built from it follow the writer and not an assumed layout.
    MemoryStream out;
    FieldWriter fields(out);
    fields(value);
    return static_cast<size_t>(fields.result());
}

TEST_F(PositionControllerTest, ARecordHoldingANumberThatIsNotOneIsRefusedAndChangesNothing)
{
    hold(false, false, false, true);
    run(2.0);
    MemoryStream out;
    ASSERT_EQ(controller->write(out), PositionController::RECORD_BYTES);
    const std::string bytes = test::contentsOf(out);

    // Where each field lies, by the sizes the writer gives its parts: the base
    // pose, the limits, then the smoother (time, output, stage count, stages).
    const size_t poseBytes = positionFieldBytes(PoseMatrix::identity());
    const size_t vectorBytes = positionFieldBytes(Vector3 {});
    const size_t floatBytes = positionFieldBytes(0.0f);
    const size_t smootherAt = poseBytes + vectorBytes;
    // A smoother with no stages writes just its header, which gives the distance from the
    // smoother's start to its first stage.
    VectorSmoother empty;
    MemoryStream emptyOut;
    const auto smootherHeaderBytes = static_cast<size_t>(empty.write(emptyOut));
    const size_t stagesAt = smootherAt + smootherHeaderBytes;
    const auto stageBytes = static_cast<size_t>(VectorSmoother::STAGE_RECORD_SIZE);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Most cases hit a component other than the first, so a check of leading numbers alone would
    // fail. In the base origin's case, the pose ends with its origin: going back one vector from
    // the end and on one float lands on y. The smoothed offset's case skips the time, a double,
    // and two floats to reach z.
    const struct {
        const char* field;
        size_t at;
        float value;
    } cases[] = {
        {"base axis", 0, nan},
        {"base origin", poseBytes - vectorBytes + floatBytes, inf},
        {"limit", poseBytes + floatBytes, nan},
        {"smoothed offset", smootherAt + positionFieldBytes(0.0) + 2 * floatBytes, nan},
        {"raw offset", stagesAt + floatBytes, -inf},
        {"last stage's time constant", stagesAt + 2 * stageBytes, nan},
    };
    for (const auto& c : cases) {
        ScopedLogger caseLog;
        // The copy below writes into the string directly, so the field must lie wholly inside it.
        ASSERT_LE(c.at + sizeof(float), bytes.size()) << c.field;
        std::string damaged = bytes;
        // Copied as bytes, since the field's place in the string need not be aligned for a float.
        std::memcpy(damaged.data() + c.at, &c.value, sizeof(float));
        // An origin of 0.5 differs from both the record's 10 and a default 0, so neither a partial
        // read nor a cleared pose can pass for an unchanged one.
        Model fresh("fresh", PoseMatrix::translation({0.5f, 0.0f, 0.0f}));
        PositionController kept(fresh, &host, frameAt(0.0));
        MemoryStream in = test::memoryStreamOf(damaged);
        EXPECT_EQ(kept.read(in), -1) << c.field;
        EXPECT_EQ(caseLog->lastText(), "Position controller record of [fresh] holds a number that is not one")
            << c.field;
        EXPECT_EQ(kept.basePose().origin.x, 0.5f) << c.field;
        EXPECT_EQ(kept.basePose().rotation.row[0].x, 1.0f) << c.field;
        EXPECT_EQ(kept.limits().x, 3.0f) << c.field;
        EXPECT_EQ(kept.rawOffset().x, 0.0f) << c.field;
        EXPECT_EQ(kept.offset().x, 0.0f) << c.field;
        // The same bytes with the number put back read whole: the offset was
        // the field's, not a byte the reader ignores.
        std::string mended = damaged;
        std::memcpy(mended.data() + c.at, bytes.data() + c.at, sizeof(float));
        MemoryStream again = test::memoryStreamOf(mended);
        // Read by the same controller that has just refused the damaged bytes, so a refusal must
        // not stop a later read.
        EXPECT_EQ(kept.read(again), PositionController::RECORD_BYTES) << c.field;
    }
}

} // namespace
} // namespace kv
