// The position controller's limits under held buttons: whichever buttons are
// held and for however long, the model never stands past a limit on any
// frame (the smoothed offset settles toward the clamped one without
// overshooting it), and it settles at the corner the buttons push it to.
#include "character/FakeControllerHost.h"
#include "character/PositionController.h"
#include "core/log/Logger.h"
#include "core/math/PoseMatrix.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace kv {
namespace {

struct HeldButtons {
    bool forward, back, left, right;
};

class PositionLimits : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Turned about the up axis, so the limits hold along the base pose's
        // own axes, not the world's.
        base.rotation = PoseMatrix::fromAxisAngle(std::numbers::pi_v<float> / 3.0f, {0.0f, 1.0f, 0.0f});
        base.origin = {3.4f, 0.0f, 3.2f};
        model = std::make_unique<Model>("telescope", base);
        controller = std::make_unique<PositionController>(*model, &host, at(0.0));
        controller->setLimits({1.0f, 0.5f, 0.0f});
    }
    // A frame of 1/60 s; the clock starts at 1 s.
    static CurrentTime at(double seconds)
    {
        CurrentTime time;
        time.game.time = 1.0 + seconds;
        time.game.delta = 1.0 / 60.0;
        return time;
    }
    void hold(const HeldButtons& held)
    {
        controller->setMoveForward(held.forward);
        controller->setMoveBack(held.back);
        controller->setMoveLeft(held.left);
        controller->setMoveRight(held.right);
    }
    // Where the model stands on the base pose's axes.
    Vector3 placed() const
    {
        const Vector3 d = model->ownPose().origin - base.origin;
        return {dot(d, base.rotation.row[0]), dot(d, base.rotation.row[1]), dot(d, base.rotation.row[2])};
    }
    // Runs the frames; the farthest the model stood along each axis.
    Vector3 run(double seconds)
    {
        Vector3 farthest {};
        const auto frames = static_cast<int32_t>(std::lround(seconds * 60.0));
        for (int32_t i = 0; i < frames; ++i) {
            clock += 1.0 / 60.0;
            EXPECT_TRUE(controller->update(at(clock)));
            const Vector3 p = placed();
            farthest = {std::fmax(farthest.x, std::fabs(p.x)), std::fmax(farthest.y, std::fabs(p.y)),
                std::fmax(farthest.z, std::fabs(p.z))};
        }
        return farthest;
    }

    ScopedLogger log;
    test::FakeControllerHost host;
    PoseMatrix base;
    std::unique_ptr<Model> model;
    std::unique_ptr<PositionController> controller;
    double clock = 0.0;
};

TEST_F(PositionLimits, HeldButtonsNeverCarryTheModelPastItsLimitsAndSettleItAtTheCorner)
{
    const struct {
        const char* what;
        HeldButtons held;
        float x, y;
    } cases[] = {
        {"right", {false, false, false, true}, 1.0f, 0.0f},
        {"left", {false, false, true, false}, -1.0f, 0.0f},
        {"forward", {true, false, false, false}, 0.0f, 0.5f},
        {"back", {false, true, false, false}, 0.0f, -0.5f},
        {"forward and right", {true, false, false, true}, 1.0f, 0.5f},
        {"back and left", {false, true, true, false}, -1.0f, -0.5f},
        {"all four: back and right win", {true, true, true, true}, 1.0f, -0.5f},
    };
    for (const auto& c : cases) {
        SetUp();
        hold(c.held);
        // Far longer than the limits take at 0.75 a second.
        const Vector3 farthest = run(6.0);
        EXPECT_LE(farthest.x, 1.0f + 1e-5f) << c.what;
        EXPECT_LE(farthest.y, 0.5f + 1e-5f) << c.what;
        EXPECT_LE(farthest.z, 1e-5f) << c.what;
        EXPECT_FLOAT_EQ(controller->rawOffset().x, c.x) << c.what;
        EXPECT_FLOAT_EQ(controller->rawOffset().y, c.y) << c.what;
        EXPECT_EQ(controller->rawOffset().z, 0.0f) << c.what;
        EXPECT_NEAR(placed().x, c.x, 0.01f) << c.what;
        EXPECT_NEAR(placed().y, c.y, 0.01f) << c.what;

        // Let go, then pushed the other way: it leaves the limit at once
        // rather than working off an offset piled up beyond it.
        hold({false, false, false, false});
        (void)run(1.0);
        hold({c.y < 0.0f, c.y > 0.0f, c.x > 0.0f, c.x < 0.0f});
        (void)run(0.5);
        EXPECT_NEAR(controller->rawOffset().x, c.x == 0.0f ? 0.0f : c.x * (1.0f - 0.375f / std::fabs(c.x)), 0.01f)
            << c.what;
        EXPECT_NEAR(controller->rawOffset().y, c.y == 0.0f ? 0.0f : c.y * (1.0f - 0.375f / std::fabs(c.y)), 0.01f)
            << c.what;
    }
}

} // namespace
} // namespace kv
