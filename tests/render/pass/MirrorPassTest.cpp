// The mirror on the null device under a render core: the scene's camera
// moved below the water for the pass and back, the scene drawn through it
// as the camera's own kind, the clip plane around the pass, and when the
// frame asks for a pass at all.
#include "render/device/DeviceFixture.h"
#include "core/time/CurrentTime.h"
#include "render/pass/FrameView.h"
#include "render/pass/queue/ObjectContext.h"
#include "render/pass/queue/RenderItem.h"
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
    void prepare(const PoseMatrix&, const FrameView&) override
    {
        RenderItem item;
        item.renderObject = renderObject();
        queue.list(1).findOrInsert(0, item);
    }
    int32_t draw(std::span<const RenderItem>, int32_t start, int32_t step, const FrameView& view) override
    {
        ++draws;
        drawnHeights.push_back(view.camera.pose.origin.y);
        drawnMirrored.push_back(view.mirror());
        drawnClipped.push_back(device.clipPlaneEnabled());
        return start + step;
    }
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
    EXPECT_EQ(scene.cameraCalls, (std::vector<std::string> {"begin mirror", "render view 11", "end mirror"}));
    EXPECT_EQ(scene.camera.pose, cameraPose(10.0f, 0.0f)) << "the scene's camera is back where it was";
    EXPECT_FALSE(device().clipPlaneEnabled());
    EXPECT_FALSE(render.queue().locked());

    // A frame without a plane keeps the last reflection.
    ASSERT_TRUE(mirror());
    EXPECT_EQ(context.draws, 1);

    // A scene without a camera: the target is cleared and nothing drawn.
    scene.hasCamera = false;
    setPlane(2.0f);
    const int32_t clears = callCount("clear");
    ASSERT_TRUE(mirror());
    EXPECT_EQ(context.draws, 1);
    EXPECT_EQ(callCount("clear"), clears + 1);
    EXPECT_FALSE(device().clipPlaneEnabled());

    EXPECT_TRUE(RenderObject::release(render.queue(), context.renderObject()));
    host.scene = nullptr;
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
