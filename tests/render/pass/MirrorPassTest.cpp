// The mirror on the null device under a render core: a view of its own with
// the frame's camera reflected in the water plane (the scene's camera is not
// touched), the clip plane around the pass, and when the frame asks for a
// pass at all.
#include "render/device/DeviceFixture.h"
#include "core/time/CurrentTime.h"
#include "render/pass/FrameView.h"
#include "render/pass/MirrorCamera.h"
#include "render/pass/RenderCameraMatrices.h"
#include "render/pass/queue/DrawItem.h"
#include "render/pass/queue/ObjectContext.h"
#include "render/pass/queue/RenderObject.h"
#include "render/pass/queue/RenderQueue.h"
#include "render/pass/target/ProcRenderTargets.h"
#include "render/pass/target/RenderTextures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kv {
namespace {

using namespace platform;

constexpr float PI = 3.14159265f;

// A camera at `height` looking along +z, pitched down by `down` radians.
PoseMatrix cameraPose(float height, float down)
{
    PoseMatrix pose;
    pose.rotation.row[0] = {1.0f, 0.0f, 0.0f};
    pose.rotation.row[1] = {0.0f, std::cos(down), std::sin(down)};
    pose.rotation.row[2] = {0.0f, -std::sin(down), std::cos(down)};
    pose.origin = {4.0f, height, -7.0f};
    return pose;
}

void expectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

TEST(MirrorCamera, TheCameraIsReflectedInTheHorizontalPlane)
{
    struct Case {
        const char* what;
        float height;
        float down;
        float planeHeight;
        float mirroredHeight;
    };
    const Case cases[] = {
        {"a level camera keeps its axes", 10.0f, 0.0f, 2.0f, -6.0f},
        {"looking down 30 degrees looks up 30 degrees", 10.0f, PI / 6.0f, 2.0f, -6.0f},
        {"below the plane it goes above", -1.0f, -PI / 8.0f, 0.5f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PoseMatrix pose = cameraPose(c.height, c.down);
        const PoseMatrix mirrored = MirrorCamera::reflect(pose, c.planeHeight);
        const PoseMatrix expected = cameraPose(c.mirroredHeight, -c.down);
        expectNear(mirrored.origin, {4.0f, c.mirroredHeight, -7.0f}, "origin");
        for (int axis = 0; axis < 3; ++axis)
            expectNear(mirrored.rotation.row[axis], expected.rotation.row[axis], "axis");
    }
}

TEST(MirrorCamera, TheClipPlaneCutsWhatLiesBeyondTheWater)
{
    RenderCamera camera;
    camera.projection.m[0][0] = 1.0f;
    camera.projection.m[1][1] = 1.0f;
    camera.projection.m[2][2] = 1.1f;
    camera.projection.m[2][3] = 1.0f;
    camera.projection.m[3][2] = -1.1f;
    placeRenderCamera(camera, MirrorCamera::reflect(cameraPose(10.0f, PI / 6.0f), 2.0f));
    const GfxPlane plane = MirrorCamera::clipPlane({0.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, camera.viewProjection);
    // Points in clip space: one above the water is kept, one below is cut.
    const auto side = [&](float x, float y, float z) {
        float clip[4] = {};
        const float in[4] = {x, y, z, 1.0f};
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row)
                clip[column] += in[row] * camera.viewProjection.m[row][column];
        return plane.a * clip[0] + plane.b * clip[1] + plane.c * clip[2] + plane.d * clip[3];
    };
    EXPECT_GT(side(0.0f, 3.0f, 5.0f), 0.0f);
    EXPECT_LT(side(0.0f, 1.0f, 5.0f), 0.0f);
}

// Counts the draws of the scene's one item, with the view each draw got
// and whether the device clipped it.
struct DrawnContext final : ObjectContext {
    DrawnContext(RenderQueue& owner, VideoDevice& videoDevice) : queue(owner), device(videoDevice) {}
    RenderQueue& queue;
    VideoDevice& device;
    int32_t draws = 0;
    std::vector<float> drawnHeights;
    std::vector<bool> drawnMirrored;
    std::vector<bool> drawnClipped;
    void update(const FrameView&, const PoseMatrix&) override {}
    bool testVisibility() override
    {
        queue.list(1).findOrInsert(0).push_back(DrawItem {this, {}});
        return true;
    }
    int32_t drawItems(const FrameView& view, DrawItem*, int32_t, int32_t index, int32_t direction) override
    {
        ++draws;
        drawnHeights.push_back(view.camera.pose.origin.y);
        drawnMirrored.push_back(view.mirror());
        drawnClipped.push_back(device.clipPlaneEnabled());
        return index + direction;
    }
    void prepare(const FrameView&) override {}
    void renderToTarget(float, float, float) override {}
};

class MirrorPassTest : public testing::Test, protected test::DeviceFixture {
protected:
    bool start()
    {
        return makeDevice(windowed(320, 240)) && render.initialize() && render.allocate_device();
    }
    void setPlane(float height) { ASSERT_TRUE(render.setMirrorPlane({0.0f, height, 0.0f}, {0.0f, 1.0f, 0.0f})); }
    bool mirror() { return render.renderActiveMirror(render.frameView(FramePass::SCENE)); }

    test::FakeRenderScene scene;
};

TEST_F(MirrorPassTest, OnePassPerReportedPlaneThroughTheReflectedViewAndClipped)
{
    ASSERT_TRUE(start());
    scene.camera.pose = cameraPose(10.0f, 0.0f);
    host.scene = &scene;
    DrawnContext context(render.queue(), device());
    ASSERT_NE(RenderObject::create(render.queue(), context, "model"), nullptr);
    host.cameraMode = 1;

    // Two planes in one frame: one pass, with the second.
    setPlane(0.0f);
    setPlane(2.0f);
    ASSERT_TRUE(mirror());
    EXPECT_EQ(context.drawnHeights, (std::vector<float> {-6.0f}));
    EXPECT_EQ(context.drawnMirrored, (std::vector<bool> {true}));
    EXPECT_EQ(context.drawnClipped, (std::vector<bool> {true}));
    EXPECT_EQ(scene.camera.pose, cameraPose(10.0f, 0.0f)) << "the scene's camera stays where it is";
    EXPECT_FALSE(device().clipPlaneEnabled());
    EXPECT_FALSE(render.queue().locked());

    // A frame without a plane keeps the last reflection.
    ASSERT_TRUE(mirror());
    EXPECT_EQ(context.draws, 1);

    // In Stillframe the target is cleared and no scene drawn.
    host.cameraMode = RENDER_CAMERA_MODE_STILLFRAME;
    setPlane(2.0f);
    const int32_t clears = callCount("clear");
    ASSERT_TRUE(mirror());
    EXPECT_EQ(context.draws, 1);
    EXPECT_EQ(callCount("clear"), clears + 1);

    EXPECT_TRUE(RenderObject::release(render.queue(), context.renderObject()));
    host.scene = nullptr;
}

TEST(MirrorCamera, TheReflectedViewIsAMirrorPassLookingUpFromBelowTheWater)
{
    FrameView frame;
    frame.hasCamera = true;
    frame.camera.pose = cameraPose(10.0f, PI / 6.0f);
    frame.cameraMode = 1;
    const FrameView view = MirrorCamera::reflectedView(frame, {0.0f, 2.0f, 0.0f});
    EXPECT_TRUE(view.mirror());
    EXPECT_EQ(view.cameraMode, 1);
    EXPECT_NEAR(view.camera.pose.origin.y, -6.0f, 1e-5f);
    EXPECT_GT(view.camera.pose.rotation.row[2].y, 0.0f) << "looks up";
    EXPECT_NEAR(view.camera.viewInverse.m[3][1], -6.0f, 1e-5f) << "the camera's matrices follow its pose";
    EXPECT_EQ(frame.camera.pose, cameraPose(10.0f, PI / 6.0f)) << "the frame's view is left alone";
}

TEST_F(MirrorPassTest, NoPassIsAskedForWithoutTargetOrReflection)
{
    struct Case {
        const char* what;
        int32_t details;
        int32_t waterReflection;
        int32_t water;
    };
    const Case cases[] = {
        {"details at minimum", 0, 1, 2},
        {"no water reflection", 2, 0, 2},
        {"no water", 2, 1, 0},
    };
    ASSERT_TRUE(start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VideoSettings& settings = video.currentSettings();
        settings.details = c.details;
        settings.waterReflection = c.waterReflection;
        settings.water = c.water;
        EXPECT_FALSE(mirror());
    }
    video.currentSettings() = windowed(320, 240);
    EXPECT_TRUE(mirror());
    render.renderTextures()[RenderTextures::MIRROR].release(true);
    EXPECT_FALSE(render.setMirrorPlane({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}));
    EXPECT_FALSE(mirror());
}

} // namespace
} // namespace kv
