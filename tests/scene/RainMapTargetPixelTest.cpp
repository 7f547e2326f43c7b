// The rain map generator's target drawn by OpenGL on Mesa's software
// rasterizer, without a window: a roof drawn by a render context into the
// orthographic pass comes back in the segment's image where the generator
// looks for it, its colour as blue, green, red, alpha and its rows from
// the lowest Z down, and the tracer reads its height from it.
#include "core/log/Logger.h"
#include "platform/gfx/GfxBackends.h"
#include "render/device/DeviceFixture.h"
#include "render/device/mesh/KvMeshStream.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/pass/queue/ObjectContext.h"
#include "render/pass/queue/RenderObject.h"
#include "render/resource/shader/ShaderCore.h"
#include "scene/kinds/RainMapRenderTarget.h"
#include "scene/kinds/RainMapTracer.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kv {
namespace {

using namespace platform;

// 1.5 units above the base 0, in thousandths in base 255: 1500 = 5 x 255 + 225.
constexpr uint32_t ROOF_COLOUR = 0xFF0005E1;

// Draws, into the pass it is asked for, a roof at height 2 over x 0..5 and
// z 0..5, coloured by its vertices, through the pass's projection.
struct RoofContext final : ObjectContext {
    explicit RoofContext(RenderCore& owner) : render(owner) {}
    RenderCore& render;
    std::unique_ptr<KvMeshStream> roof;
    int32_t drawn = 0;

    void prepare(const PoseMatrix&, const FrameView&) override {}
    bool drawToTarget(float, float, float) override
    {
        DeviceStateCache& cache = render.stateCache();
        GfxDevice* device = cache.device();
        if (!device)
            return false;
        if (!roof) {
            roof = KvMeshStream::create(2, 6);
            const Vector3 corners[] = {{0, 2, 0}, {5, 2, 0}, {0, 2, 5}, {0, 2, 5}, {5, 2, 0}, {5, 2, 5}};
            for (int32_t i = 0; i < 6; ++i) {
                roof->set(i, VERTEX_POSITION, corners[i]);
                roof->set(i, VERTEX_NORMAL, Vector3 {0.0f, 1.0f, 0.0f});
                roof->set(i, VERTEX_COLOR, ROOF_COLOUR);
            }
            if (!KvMeshStream::allocateGPU(*roof, bufferDeviceOf(render.video().device()), 0))
                return false;
        }
        render.shaders().clearPrograms();
        cache.setVertexShader(nullptr);
        cache.setPixelShader(nullptr);
        cache.setRenderState(CRS_CULLMODE, GFX_CULL_NONE);
        cache.setRenderState(CRS_LIGHTING, 0);
        cache.setStageState(0, CSS_COLOROP, GFX_TOP_SELECTARG2);
        cache.setStageState(0, CSS_COLORARG2, GFX_TA_DIFFUSE);
        cache.setStageState(0, CSS_ALPHAOP, GFX_TOP_SELECTARG2);
        cache.setStageState(0, CSS_ALPHAARG2, GFX_TA_DIFFUSE);
        cache.setTransform(CT_WORLD, GfxMatrix {});
        cache.setTransform(CT_VIEW, render.shaders().globals().view);
        cache.setTransform(CT_PROJECTION, render.shaders().globals().projection);
        if (!roof->vertexBuffer().select(cache))
            return false;
        render.commitForDraw(false);
        if (!gfxSucceeded(device->drawPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, 2)))
            return false;
        ++drawn;
        return true;
    }
};

TEST(RainMapTargetPixels, ARoofDrawnFromAboveComesBackWhereTheTracerLooksForIt)
{
    test::ScopedEnvironment environment;
    environment.set("LIBGL_ALWAYS_SOFTWARE", "1").set("LP_NUM_THREADS", "2");
    ScopedLogger log;
    test::FakeRenderHost host;
    VideoCore video;
    RenderCore render(video, host, host.resources);
    video.connect(host, render);
    const VideoHostFacts facts {PROCESSOR_ARCHITECTURE_AMD64, 1, GfxDisplayMode {1920, 1080, 60, GFX_FORMAT_X8R8G8B8},
                                1920, 1080};
    video.start(facts, [] { return openHeadlessGfx(); });
    video.currentSettings() = test::DeviceFixture::windowed(64, 64);
    ASSERT_TRUE(video.initialize());
    ASSERT_TRUE(render.initialize());
    ASSERT_TRUE(render.allocate_device());
    {
        RoofContext roof(render);
        ASSERT_NE(RenderObject::create(render.queue(), roof, "roof"), nullptr);
        RainMapRenderTarget target(render);
        ASSERT_TRUE(target.allocate());
        ASSERT_TRUE(target.hasHandler());

        // The area x 0..10, z 0..10 in 16 x 16 pixels; the pass is a scene
        // of its own, outside the frame's.
        ASSERT_TRUE(target.draw(OrthoArea {5.0f, 5.0f, 10.0f, 10.0f, 0.0f}, 16, 16));
        EXPECT_EQ(roof.drawn, 1) << [&] {
            std::string all;
            for (int32_t i = 0; i < log->recordCount(); ++i)
                all += log->record(i).text + "\n";
            return all;
        }();
        ImageBuffer image;
        ASSERT_TRUE(image.allocate(16, 16, true));
        std::memset(image.pixels(), 0xAB, static_cast<size_t>(image.pixelBytes()));
        ASSERT_EQ(target.read(image), RainTraceTarget::Readback::COPIED);

        struct Probe {
            int32_t x, y;
            uint8_t bgra[4];
            const char* what;
        };
        const Probe probes[] = {
            {3, 3, {0xE1, 0x05, 0x00, 0xFF}, "under the roof: low X, low Z, the top rows"},
            {12, 3, {0, 0, 0, 0}, "east of the roof"},
            {3, 12, {0, 0, 0, 0}, "south of the roof: higher Z lies lower in the image"},
        };
        for (const Probe& p : probes) {
            const uint8_t* at = image.row(p.y) + p.x * 4;
            for (int32_t b = 0; b < 4; ++b)
                EXPECT_NEAR(at[b], p.bgra[b], 1) << p.what << ", byte " << b;
        }

        RainMapTracer tracer;
        ASSERT_TRUE(tracer.layout(16, 16));
        tracer.setArea(Vector3 {0.0f, 0.0f, 0.0f}, 1.6f, 1.6f, 0.0f);
        ASSERT_TRUE(tracer.setSegment(0, 0, std::move(image)));
        EXPECT_NEAR(tracer.heightAt(2.0f, 2.0f), 1.5f, 0.002f);
        EXPECT_EQ(tracer.heightAt(8.0f, 2.0f), RainMapTracer::NO_HIT);
        EXPECT_EQ(tracer.heightAt(2.0f, 8.0f), RainMapTracer::NO_HIT);

        render.stateCache().forgetBindings();
        roof.roof.reset();
        target.release();
        EXPECT_TRUE(RenderObject::release(render.queue(), roof.renderObject()));
    }
    render.release();
}

} // namespace
} // namespace kv
