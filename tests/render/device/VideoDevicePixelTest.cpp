// The device's clears drawn by OpenGL on Mesa's software rasterizer, without
// a window: what a portrait screen shows.
#include "platform/gfx/GfxBackends.h"
#include "render/device/DeviceFixture.h"
#include "support/GlTestDevice.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using namespace platform;

TEST(VideoDevicePixels, APortraitBackBufferIsLetterBoxedToTheViewsAspect)
{
    test::ScopedEnvironment environment;
    // Mesa reads these variables when the GL context is made, so they are set before the core gets
    // its opener. The first forces software rendering, the second holds the rasterizer to two
    // threads.
    environment.set("LIBGL_ALWAYS_SOFTWARE", "1").set("LP_NUM_THREADS", "2");
    ScopedLogger log;
    test::FakeRenderHost host;
    host.color = {0.2f, 0.4f, 0.6f};
    VideoCore video;
    RenderCore render(video, host, host.resources);
    video.connect(host, render);
    const VideoHostFacts facts{PROCESSOR_ARCHITECTURE_AMD64, 1, GfxDisplayMode{1920, 1080, 60, GFX_FORMAT_X8R8G8B8},
                               1920, 1080};
    video.start(facts, [] { return openHeadlessGfx(); });
    // Higher than wide, so the bars lie above and below: 800 rows less 160 at each end leave 480,
    // and 600 by 480 is a 5:4 view.
    video.currentSettings() = test::DeviceFixture::windowed(600, 800);
    ASSERT_TRUE(video.initialize()) << log->lastText();
    ASSERT_TRUE(video.device().initialize()) << log->lastText();
    VideoDevice& device = video.device();
    ASSERT_TRUE(device.beginScene());
    ASSERT_TRUE(device.suspendScene());

    GfxDevice& gfx = *device.gfxDevice();
    GfxSurface* back = gfx.backBuffer();
    ASSERT_EQ(back->desc().width, 600);
    ASSERT_EQ(back->desc().height, 800);
    const uint32_t black = 0xFF000000;
    // The host's colour in bytes: 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153, or 0x33, 0x66
    // and 0x99.
    const uint32_t view = 0xFF336699;
    struct Row {
        int32_t y;
        uint32_t color;
    };
    // Rows 159 and 160, then 639 and 640, lie on either side of the two edges, so a bar one row
    // off fails.
    for (const Row row : {Row{0, black}, Row{80, black}, Row{159, black}, Row{160, view}, Row{400, view},
                          Row{639, view}, Row{640, black}, Row{799, black}}) {
        for (const int32_t x : {0, 300, 599}) {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(row.y));
            EXPECT_PRED_FORMAT2(test::rgbNear, test::readPixel(gfx, back, x, row.y), row.color);
        }
    }
}

} // namespace
} // namespace kv
